// Running out of memory in the pool: a failed allocation of a new stock key becomes an empty
// result, exactly as the platform's memory exception does, and nothing is registered; giving
// uses back never fails; every other failed allocation passes through to the caller. The
// allocations are made to fail with the test binary's operator new. The allocation sweep
// (AllocationSweepTest) fails every allocation of every call; these pin the named cases.
#include <new>
#include <string>
#include <vector>

#include "tests/AllocationHooks.h"
#include "tests/PoolInspector.h"
#include "tests/ServiceTest.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class PoolAllocationTest : public ServiceTest {
protected:
    void SetUp() override {
        TESTALLOC_SKIP_LIBRARY_ALLOCATIONS();
        for (const char* id : {"A", "B", "C"})
            service.AddSymbol(id, std::string("Name ") + id);
    }
    void TearDown() override {
        testalloc::Disarm();
        ServiceTest::TearDown();
    }

    long Binds() const { return service.Calls(zimem::Op::GetStockKey); }

    // Registers C for good, which takes the entry and node that a symbol which left kept
    // for the next new one: the symbol after it needs both made anew.
    static void UseTheSpareEntry(CStockkeyPoolMgr2& pool) {
        ASSERT_TRUE(pool.AddPoolStockKey("C", true, false));
    }
};

// Runs `call` with the allocation `skip` allocations ahead made to fail; true when that
// allocation was reached.
template <typename Call> bool WithFailingAllocation(long skip, Call call) {
    testalloc::FailAfter(skip);
    call();
    const bool reached = !testalloc::Armed();
    testalloc::Disarm();
    return reached;
}

// --- The allocation of a new stock key ---

// A new symbol's entry and its registry node are made before its stock key, so the stock
// key's allocation is the third; right after a symbol left, the entry and node are the ones
// it left, and the stock key's allocation is the first.
TEST_F(PoolAllocationTest, FailedStockKeyAllocationAddsNothing) {
    struct Case {
        const char* name;
        bool spareEntry;
        long stockKeyAllocation;
    };
    for (const Case& c : {Case{"entry made anew", false, 2}, Case{"entry left by B", true, 0}}) {
        SCOPED_TRACE(c.name);
        CStockkeyPoolMgr2 pool(4);
        ASSERT_TRUE(pool.Init(&service));
        // A stored stock key of another symbol: the lookup in the store finds nothing and
        // allocates nothing.
        ASSERT_TRUE(pool.AddPoolStockKey("B", false, false));
        ASSERT_TRUE(pool.DelPoolStockKey("B"));
        if (!c.spareEntry)
            UseTheSpareEntry(pool);
        const std::vector<std::string> symbols = CPoolInspector(pool).Symbols();
        const long binds = Binds();

        bool added = true;
        ASSERT_TRUE(WithFailingAllocation(
            c.stockKeyAllocation, [&] { added = pool.AddPoolStockKey("A", false, false); }));
        EXPECT_FALSE(added);
        EXPECT_EQ(pool.GetPoolStockKey("A"), nullptr);
        EXPECT_EQ(CPoolInspector(pool).Symbols(), symbols);
        EXPECT_THAT(CPoolInspector(pool).UnusedIds(), ElementsAre("B"));
        EXPECT_EQ(Binds(), binds);
        EXPECT_EQ(service.OutstandingNamed("key A"), 0);
        EXPECT_TRUE(CPoolInspector(pool).IndexAgrees());

        // Nothing is left behind that would stop the next attempt.
        ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
        EXPECT_EQ(CPoolInspector(pool).UseCountOf("A"), 1);
    }
}

TEST_F(PoolAllocationTest, FailedStockKeyAllocationLeavesRenewedEntryAsItWas) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", true, false));
    ASSERT_TRUE(pool.AddPoolStockKey("A", true, false));
    CStockKey2* key = pool.GetPoolStockKey("A");
    StartLog();

    bool renewed = true;
    ASSERT_TRUE(WithFailingAllocation(0, [&] { renewed = pool.RenewPoolStockKey("A"); }));
    EXPECT_FALSE(renewed);
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_EQ(pool.GetPoolStockKey("A"), key);
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("A"), 2);
    EXPECT_TRUE(CPoolInspector(pool).KeepOf("A"));
    EXPECT_EQ(service.OutstandingNamed("key A"), 1);
}

// --- Every other allocation ---

// Taking a stored stock key back makes exactly two allocations, the registry entry and its
// node, both before the stock key leaves the store; none when the symbol that left last left
// its own. Neither is caught, and a failure of either leaves the store as it was.
TEST_F(PoolAllocationTest, FailedEntryAllocationLeavesTheStoreAsItWas) {
    for (bool spareEntry : {false, true}) {
        CStockkeyPoolMgr2 pool(1);
        ASSERT_TRUE(pool.Init(&service));
        ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
        ASSERT_TRUE(pool.DelPoolStockKey("A"));
        if (!spareEntry)
            UseTheSpareEntry(pool);
        const long before = testalloc::Count();
        ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
        EXPECT_EQ(testalloc::Count() - before, spareEntry ? 0 : 2);
    }
    for (long skip : {0L, 1L}) {
        SCOPED_TRACE(skip == 0 ? "registry entry" : "registry node");
        CStockkeyPoolMgr2 pool(1);
        ASSERT_TRUE(pool.Init(&service));
        ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
        ASSERT_TRUE(pool.DelPoolStockKey("A"));
        UseTheSpareEntry(pool);
        const std::vector<CStockKey2*> stored = CPoolInspector(pool).Unused();
        StartLog();
        bool threw = false;
        ASSERT_TRUE(WithFailingAllocation(skip, [&] {
            try {
                pool.AddPoolStockKey("A", false, false);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
        }));
        EXPECT_TRUE(threw);
        EXPECT_THAT(CPoolInspector(pool).Symbols(), ElementsAre("C"));
        EXPECT_EQ(CPoolInspector(pool).Unused(), stored);
        EXPECT_THAT(TakeLog(), IsEmpty());
    }
}

// A symbol whose text needs a block of its own leaves no node behind: the spare would hold
// on to the block for as long as the manager lives. The next new symbol makes its entry and
// node anew, two allocations more than after a short symbol left.
TEST_F(PoolAllocationTest, ALongSymbolThatLeavesKeepsNoBlock) {
    const std::string longText(CString::kInPlaceLength + 1, 'L');
    service.AddSymbol(longText, "Long");
    long allocated[2] = {0, 0}; // after a short symbol left, after a long one left
    for (int i = 0; i < 2; ++i) {
        CStockkeyPoolMgr2 pool;
        ASSERT_TRUE(pool.Init(&service));
        const char* leaving = i == 0 ? "A" : longText.c_str();
        ASSERT_TRUE(pool.AddPoolStockKey(leaving, false, false));
        ASSERT_TRUE(pool.DelPoolStockKey(leaving));
        const long before = testalloc::Count();
        ASSERT_TRUE(pool.AddPoolStockKey("B", false, false));
        allocated[i] = testalloc::Count() - before;
        EXPECT_TRUE(CPoolInspector(pool).IndexAgrees());
    }
    EXPECT_EQ(allocated[1], allocated[0] + 2);
}

// A stored stock key whose quote was never bound binds it when it is taken back; when the
// service runs out of memory making the quote, the stock key goes back where it was.
TEST_F(PoolAllocationTest, FailedQuoteOfAStoredStockKeyPutsItBack) {
    CStockkeyPoolMgr2 pool(3);
    ASSERT_TRUE(pool.Init(&service));
    service.Refuse(zimem::Op::RequestQuote, 1, "A");
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    ASSERT_TRUE(pool.DelPoolStockKey("A"));
    ASSERT_TRUE(pool.AddPoolStockKey("B", false, false));
    ASSERT_TRUE(pool.DelPoolStockKey("B")); // newer than A's
    const std::vector<CStockKey2*> stored = CPoolInspector(pool).Unused();
    ASSERT_EQ(stored.size(), 2u);
    bool threw = false;
    // The entry and its node are those B left; the first allocation is the service's quote.
    ASSERT_TRUE(WithFailingAllocation(0, [&] {
        try {
            pool.AddPoolStockKey("A", false, false);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
    }));
    EXPECT_TRUE(threw);
    EXPECT_EQ(CPoolInspector(pool).Unused(), stored);
    EXPECT_THAT(CPoolInspector(pool).Symbols(), IsEmpty());
}

// Giving uses back never fails: a stock key that the store has no memory to keep is let go,
// as one past the maximum would be, and the entry leaves all the same.
TEST_F(PoolAllocationTest, GivingBackNeverFailsForWantOfMemory) {
    struct Case {
        const char* name;
        void (*call)(CStockkeyPoolMgr2& pool);
        const char* symbol;
    };
    const Case cases[] = {
        {"the last use", [](CStockkeyPoolMgr2& pool) { EXPECT_TRUE(pool.DelPoolStockKey("A")); },
         "A"},
        {"reclaiming", [](CStockkeyPoolMgr2& pool) { pool.ReclaimPoolStockKey(); }, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStockkeyPoolMgr2 pool(2);
        ASSERT_TRUE(pool.Init(&service));
        ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
        ASSERT_TRUE(pool.AddPoolStockKey("B", true, false));
        ASSERT_TRUE(pool.DelPoolStockKey("B"));
        ASSERT_TRUE(WithFailingAllocation(0, [&] { c.call(pool); }));
        EXPECT_EQ(pool.GetPoolStockKey(c.symbol), nullptr);
        EXPECT_THAT(CPoolInspector(pool).Unused(), IsEmpty());
        EXPECT_EQ(service.OutstandingNamed(std::string("key ") + c.symbol), 0);
    }
}

TEST_F(PoolAllocationTest, FailedSplittingPassesThroughBeforeAnyChange) {
    CStockkeyPoolMgr2 pool(2);
    ASSERT_TRUE(pool.Init(&service));
    bool threw = false;
    ASSERT_TRUE(WithFailingAllocation(0, [&] {
        try {
            pool.CheckStockkey("A,B", false);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
    }));
    EXPECT_TRUE(threw);
    EXPECT_THAT(CPoolInspector(pool).Symbols(), IsEmpty());
}

} // namespace
