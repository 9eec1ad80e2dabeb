// Running out of memory in a stock key: the exception reaches the caller, and every service
// reference is still given back exactly once. Each case fails the first allocation of the
// operation, then the second, and so on, until the operation runs through. And what a stock
// key keeps so as not to allocate: the block of a subscription table it emptied.
#include <functional>
#include <new>
#include <string>

#include "stockkey/StockKey2.h"
#include "tests/AllocationHooks.h"
#include "tests/ServiceTest.h"

namespace {

class StockKeyAllocationTest : public ServiceTest {
protected:
    void SetUp() override {
        TESTALLOC_SKIP_LIBRARY_ALLOCATIONS();
        service.AddSymbol("S1", "Alpha");
    }
    void TearDown() override {
        testalloc::Disarm();
        ServiceTest::TearDown();
    }

    // A stock key holding a key, a quote, three tick objects and a K-line object.
    void Subscribe(CStockKey2& key) {
        ASSERT_TRUE(key.Create(&service, "S1", false));
        ASSERT_TRUE(key.UpdateQuote());
        for (int tickId : {1, 2, 3})
            ASSERT_TRUE(key.RefTickID(tickId));
        ASSERT_TRUE(key.AddRefKData(5));
    }

    // Runs `operation` on a subscribed stock key with the allocation `skip` ahead failing;
    // true when that allocation was reached (the operation threw or went on without it).
    template <typename Operation> bool FailingAt(long skip, Operation operation) {
        CStockKey2 key;
        Subscribe(key);
        testalloc::FailAfter(skip);
        try {
            operation(key);
        } catch (const std::bad_alloc&) {
        }
        const bool reached = !testalloc::Armed();
        testalloc::Disarm();
        return reached;
    }

    // Fails each allocation of `operation` in turn; after each, once the stock key is gone,
    // nothing may be outstanding. Gives the number of allocations the operation makes.
    template <typename Operation> long EveryAllocationFailing(Operation operation) {
        long skip = 0;
        while (FailingAt(skip, operation)) {
            SCOPED_TRACE(skip);
            EXPECT_EQ(service.Outstanding(), 0) << service.Report();
            EXPECT_EQ(service.Symbol("S1").mapKDataRefs[5], 0);
            ++skip;
        }
        EXPECT_EQ(service.Outstanding(), 0) << service.Report();
        return skip;
    }
};

TEST_F(StockKeyAllocationTest, CopyThatRunsOutOfMemoryTakesNothingAway) {
    const long allocations = EveryAllocationFailing([](CStockKey2& key) {
        CStockKey2 copy(key);
        static_cast<void>(copy);
    });
    // The maps' nodes, the shared table and its entries: several chances to fail.
    EXPECT_GE(allocations, 5);
}

// A third copy of a stock key that already has a live copy: whichever allocation fails, the
// holders the two live copies count are left as they were, so that the first of them to go
// gives nothing back and the last gives everything back, once.
TEST_F(StockKeyAllocationTest, CopyBesideALiveCopyThatRunsOutOfMemoryLeavesItsHolders) {
    long skip = 0;
    for (bool reached = true; reached; ++skip) {
        SCOPED_TRACE(skip);
        {
            CStockKey2 key;
            Subscribe(key);
            const long held = service.Outstanding();
            {
                CStockKey2 live(key);
                testalloc::FailAfter(skip);
                try {
                    CStockKey2 third(live);
                } catch (const std::bad_alloc&) {
                }
                reached = !testalloc::Armed();
                testalloc::Disarm();
            } // the live copy goes first: the key still holds everything
            EXPECT_EQ(service.Outstanding(), held);
            EXPECT_TRUE(service.Faults().empty()) << service.Report();
        }
        EXPECT_EQ(service.Outstanding(), 0) << service.Report();
    }
    EXPECT_GE(skip, 2); // at least one allocation of the copy failed
}

TEST_F(StockKeyAllocationTest, AssignmentThatRunsOutOfMemoryTakesNothingAway) {
    const long allocations = EveryAllocationFailing([this](CStockKey2& key) {
        CStockKey2 target;
        ASSERT_TRUE(target.Create(&service, "S1", false));
        target = key;
    });
    EXPECT_GE(allocations, 5);
}

// Once the service has taken the K-data reference back, nothing may fail: a copy that gives
// it back, whichever allocation fails, leaves the other copy holding the object, and the
// reference reaches the service once.
TEST_F(StockKeyAllocationTest, UnsubscribingACopyThatRunsOutOfMemoryGivesBackOnce) {
    long skip = 0;
    for (;; ++skip) {
        SCOPED_TRACE(skip);
        bool reached = false;
        {
            CStockKey2 key;
            Subscribe(key);
            CStockKey2 copy(key);
            testalloc::FailAfter(skip);
            bool removed = false;
            try {
                removed = copy.RemoveRefKData(5);
            } catch (const std::bad_alloc&) {
            }
            reached = !testalloc::Armed();
            testalloc::Disarm();
            if (removed) {
                EXPECT_EQ(copy.GetKData(5), nullptr);
                EXPECT_EQ(service.Symbol("S1").mapKDataRefs[5], 0);
            }
            EXPECT_NE(key.GetKData(5), nullptr);
            EXPECT_EQ(service.Outstanding(key.GetKData(5)), 1);
        }
        EXPECT_EQ(service.Outstanding(), 0) << service.Report();
        EXPECT_TRUE(service.Faults().empty()) << service.Report();
        EXPECT_EQ(service.Symbol("S1").mapKDataRefs[5], 0);
        if (!reached)
            break;
    }
    // Runs through without allocating: there is nothing to fail.
    EXPECT_EQ(skip, 0);
}

TEST_F(StockKeyAllocationTest, SubscriptionThatRunsOutOfMemoryGivesTheObjectBack) {
    EXPECT_GE(EveryAllocationFailing([](CStockKey2& key) { key.RefTickID(7); }), 1);
    EXPECT_GE(EveryAllocationFailing([](CStockKey2& key) { key.AddRefKData(9); }), 1);
}

// A release walk gives the emptied table's block back to the stock key: subscribing again
// after Release() or a rebinding asks for no memory before the service's reference, where
// the first subscription of a new stock key makes the table's room first.
TEST_F(StockKeyAllocationTest, SubscribingAgainAfterAReleaseReusesTheTablesBlock) {
    struct Kind {
        const char* name;
        zimem::Op serviceCall;
        std::function<bool(CStockKey2&)> subscribe;
    };
    const Kind kinds[] = {
        {"ticks", zimem::Op::AddTickRef, [](CStockKey2& key) { return key.RefTickID(1); }},
        {"K-line data", zimem::Op::AddKDataRef, [](CStockKey2& key) { return key.AddRefKData(5); }},
    };
    struct Case {
        const char* name;
        bool subscribedBefore;
        std::function<void(CStockKey2&)> letGo;
        bool allocatesFirst;
    };
    const Case cases[] = {
        {"a new stock key", false, [](CStockKey2&) {}, true},
        {"Release()", true, [](CStockKey2& key) { key.Release(); }, false},
        {"a rebinding", true,
         [this](CStockKey2& key) { ASSERT_TRUE(key.Create(&service, "S1", false)); }, false},
    };
    for (const Kind& kind : kinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " after " + c.name);
            CStockKey2 key;
            if (c.subscribedBefore)
                Subscribe(key);
            c.letGo(key);
            ASSERT_TRUE(key.Create(&service, "S1", false));
            // The next allocation fails, unless the service's call comes first.
            service.CallBack(kind.serviceCall, [] { testalloc::Disarm(); });
            testalloc::FailAfter(0);
            bool allocated = false;
            try {
                EXPECT_TRUE(kind.subscribe(key));
            } catch (const std::bad_alloc&) {
                allocated = true;
            }
            testalloc::Disarm();
            service.ClearCallBacks();
            EXPECT_EQ(allocated, c.allocatesFirst) << "an allocation before the service's call";
        }
    }
    EXPECT_EQ(service.Outstanding(), 0) << service.Report();
}

} // namespace
