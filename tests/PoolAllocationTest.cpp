// Running out of memory in the pool: a failed allocation of a new stock key becomes an empty
// result, exactly as the platform's memory exception does, and nothing is registered; giving
// uses back never fails; every other failed allocation passes through to the caller. The
// allocations are made to fail with the test binary's operator new. The allocation sweep
// (AllocationSweepTest) fails every allocation of every call; these pin the named cases. The
// registry's room is counted too: it grows by doubling and stays within about twice the
// entries.
#include <new>
#include <string>
#include <vector>

#include "tests/AllocationHooks.h"
#include "tests/PoolInspector.h"
#include "tests/PoolTest.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class PoolAllocationTest : public PoolTest {
protected:
    void SetUp() override {
        TESTALLOC_SKIP_LIBRARY_ALLOCATIONS();
        PoolTest::SetUp();
    }
    void TearDown() override {
        testalloc::Disarm();
        PoolTest::TearDown();
    }

    // Registers C for good: the registry's order, which had room for one entry, needs more
    // for the next.
    static void FillTheRegistrysRoom(CStockkeyPoolMgr2& pool) {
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

// A new symbol's entry, and the registry's room for it, are made before its stock key: the
// stock key's allocation is the second where the registry has room, and the fourth where its
// order grows (its list of entries and the room to sort it).
TEST_F(PoolAllocationTest, FailedStockKeyAllocationAddsNothing) {
    struct Case {
        const char* name;
        bool roomMade;
        long stockKeyAllocation;
    };
    for (const Case& c : {Case{"the registry grows", false, 3}, Case{"room left by B", true, 1}}) {
        SCOPED_TRACE(c.name);
        CStockkeyPoolMgr2 pool(4);
        ASSERT_TRUE(pool.Init(&service));
        // A stored stock key of another symbol: the lookup in the store finds nothing and
        // allocates nothing.
        ASSERT_TRUE(pool.AddPoolStockKey("B", false, false));
        ASSERT_TRUE(pool.DelPoolStockKey("B"));
        if (!c.roomMade)
            FillTheRegistrysRoom(pool);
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

// Taking a stored stock key back makes one allocation, its registry entry, where the
// registry has room, and three where its order grows (the entry, its list and the room to
// sort it), all before the stock key leaves the store. None is caught, and a failure of any
// leaves the store as it was.
TEST_F(PoolAllocationTest, FailedEntryAllocationLeavesTheStoreAsItWas) {
    for (bool roomMade : {false, true}) {
        SCOPED_TRACE(roomMade ? "room left by A" : "the registry grows");
        CStockkeyPoolMgr2 pool(1);
        ASSERT_TRUE(pool.Init(&service));
        ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
        ASSERT_TRUE(pool.DelPoolStockKey("A"));
        if (!roomMade)
            FillTheRegistrysRoom(pool);
        const long before = testalloc::Count();
        ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
        EXPECT_EQ(testalloc::Count() - before, roomMade ? 1 : 3);
    }
    for (long skip : {0L, 1L, 2L}) {
        SCOPED_TRACE("allocation " + std::to_string(skip) + " of entry, list, room");
        CStockkeyPoolMgr2 pool(1);
        ASSERT_TRUE(pool.Init(&service));
        ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
        ASSERT_TRUE(pool.DelPoolStockKey("A"));
        FillTheRegistrysRoom(pool);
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
        EXPECT_TRUE(CPoolInspector(pool).IndexAgrees());
    }
}

// A symbol whose text is too long to live inside its entry costs one allocation more, the
// text's own block, made with the entry before anything else: where a short symbol's call
// makes its one allocation, a long one's second allocation fails with nothing changed.
TEST_F(PoolAllocationTest, ALongSymbolsEntryMakesItsTextsBlockFirst) {
    const std::string longText(40, 'L');
    service.AddSymbol(longText, "Long");
    for (const std::string& symbol : {std::string("A"), longText}) {
        SCOPED_TRACE(symbol);
        CStockkeyPoolMgr2 pool(1);
        ASSERT_TRUE(pool.Init(&service));
        // Stored, and room made: the entry is all the call makes.
        ASSERT_TRUE(pool.AddPoolStockKey(symbol.c_str(), false, false));
        ASSERT_TRUE(pool.DelPoolStockKey(symbol.c_str()));
        const std::vector<CStockKey2*> stored = CPoolInspector(pool).Unused();
        const long binds = Binds();
        bool threw = false;
        const bool reached = WithFailingAllocation(1, [&] {
            try {
                pool.AddPoolStockKey(symbol.c_str(), false, false);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
        });
        const bool isLong = symbol.size() > 15;
        EXPECT_EQ(reached, isLong);
        EXPECT_EQ(threw, isLong);
        if (isLong) {
            EXPECT_THAT(CPoolInspector(pool).Symbols(), IsEmpty());
            EXPECT_EQ(CPoolInspector(pool).Unused(), stored);
            EXPECT_EQ(Binds(), binds);
        }
    }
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
    // Armed once the quote is asked for: the next allocation is the service's quote object.
    service.CallBack(
        zimem::Op::RequestQuote, [] { testalloc::FailAfter(0); }, 1, "A");
    const long quotes = service.Calls(zimem::Op::GetQuote);
    bool threw = false;
    try {
        pool.AddPoolStockKey("A", false, false);
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    EXPECT_FALSE(testalloc::Armed());
    testalloc::Disarm();
    service.ClearCallBacks();
    EXPECT_TRUE(threw);
    EXPECT_EQ(service.Calls(zimem::Op::GetQuote), quotes + 1);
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

// --- The registry's room ---

// The registry's room grows by doubling: a new entry costs its own allocation and, amortised,
// O(1) more. A second manager sharing the store takes every stock key back from it, so that
// the service allocates nothing and the entry and the registry's room are all there is.
TEST_F(PoolAllocationTest, TheRegistrysRoomGrowsByDoubling) {
    const int count = 1024;
    service.PopulateMarket(count, 7);
    CStockkeyPoolMgr2 pool(-1);
    ASSERT_TRUE(pool.Init(&service));
    std::vector<std::string> symbols;
    for (const auto& symbol : service.Symbols())
        symbols.push_back(symbol.first);
    for (const std::string& symbol : symbols)
        ASSERT_TRUE(pool.AddPoolStockKey(symbol.c_str(), false, false));
    for (auto symbol = symbols.rbegin(); symbol != symbols.rend(); ++symbol)
        ASSERT_TRUE(pool.DelPoolStockKey(symbol->c_str()));
    CStockkeyPoolMgr2 sharing(pool); // the store, with an empty registry of its own
    ASSERT_TRUE(sharing.Init(&service));
    const long binds = Binds();
    const long before = testalloc::Count();
    for (const std::string& symbol : symbols)
        ASSERT_TRUE(sharing.AddPoolStockKey(symbol.c_str(), false, false));
    const long registry = testalloc::Count() - before - static_cast<long>(symbols.size());
    EXPECT_EQ(Binds(), binds);
    // Each of the order, its room to sort and the index's two tables grows at most once
    // per doubling of the entries.
    int doublings = 0;
    for (std::size_t entries = 1; entries < symbols.size(); entries *= 2)
        ++doublings;
    EXPECT_GT(registry, 0);
    EXPECT_LE(registry, 4 * (doublings + 1));
}

// Outside walks, gaps never outnumber the entries: a registry whose entries come and go
// without a walk keeps its order within about twice their number, so that, once it has
// grown to that, a use given back and taken again costs the entry alone.
TEST_F(PoolAllocationTest, GapsNeverOutnumberTheEntries) {
    CStockkeyPoolMgr2 pool(4);
    ASSERT_TRUE(pool.Init(&service));
    const char* const symbols[] = {"A", "B", "C", "D"};
    for (const char* symbol : symbols)
        ASSERT_TRUE(pool.AddPoolStockKey(symbol, false, false));
    // The oldest leaves (a gap, not the newest) and comes back as the newest, again and again.
    const auto cycle = [&](int times) {
        for (int i = 0; i < times; ++i) {
            const char* symbol = symbols[i % 4];
            ASSERT_TRUE(pool.DelPoolStockKey(symbol));
            ASSERT_TRUE(pool.AddPoolStockKey(symbol, false, false));
        }
    };
    cycle(64);
    const long before = testalloc::Count();
    cycle(1000);
    EXPECT_EQ(testalloc::Count() - before, 1000) << "beyond one entry a cycle";
    EXPECT_TRUE(CPoolInspector(pool).IndexAgrees());
}

} // namespace
