// The unused store as the pool manager drives it: stock keys that leave the registry wait
// there newest first, bounded by the maximum, still bound, and a later request for the same
// full identifier takes one back instead of binding a new one.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/PoolTest.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

class PoolUnusedStoreTest : public PoolTest {
protected:
    // One use taken and given back per symbol, in order, so the store receives them in
    // that order.
    void Retire(CStockkeyPoolMgr2& pool, const std::vector<const char*>& symbols) {
        for (const char* symbol : symbols) {
            ASSERT_TRUE(pool.AddPoolStockKey(symbol, false, false)) << symbol;
            ASSERT_TRUE(pool.DelPoolStockKey(symbol)) << symbol;
        }
    }
};

TEST_F(PoolUnusedStoreTest, KeepsNewestFirstAndTrimsPastMaximum) {
    struct Case {
        int maxSize;
        std::vector<std::string> kept;
    };
    const Case cases[] = {{0, {}},
                          {1, {"C"}},
                          {2, {"C", "B"}},
                          {3, {"C", "B", "A"}},
                          {-1, {"C", "B", "A"}},
                          {-2147483647 - 1, {"C", "B", "A"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("maximum " + std::to_string(c.maxSize));
        CStockkeyPoolMgr2 pool(c.maxSize);
        ASSERT_TRUE(pool.Init(&service));
        Retire(pool, {"A", "B", "C"});
        EXPECT_THAT(CPoolInspector(pool).UnusedIds(), ElementsAreArray(c.kept));
        EXPECT_THAT(CPoolInspector(pool).Symbols(), IsEmpty());
        // A stored stock key stays bound; a trimmed one has given everything back.
        for (const char* id : {"A", "B", "C"}) {
            const bool stored =
                std::find(c.kept.begin(), c.kept.end(), std::string(id)) != c.kept.end();
            EXPECT_EQ(service.OutstandingNamed(std::string("key ") + id), stored ? 1 : 0) << id;
            EXPECT_EQ(service.OutstandingNamed(std::string("quote ") + id), stored ? 1 : 0) << id;
        }
    }
}

TEST_F(PoolUnusedStoreTest, ReusesStoredStockKeyWithoutBindingAgain) {
    for (int maxSize : {1, 2, -1}) {
        SCOPED_TRACE("maximum " + std::to_string(maxSize));
        CStockkeyPoolMgr2 pool(maxSize);
        ASSERT_TRUE(pool.Init(&service));
        ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
        CStockKey2* first = pool.GetPoolStockKey("A");
        ASSERT_TRUE(pool.DelPoolStockKey("A"));
        const long binds = Binds();
        const long quoteRequests = service.Calls(zimem::Op::RequestQuote);
        const long quoteUpdates = service.Symbol("A").nQuoteUpdates;

        ASSERT_TRUE(pool.AddPoolStockKey("A", true, false));
        EXPECT_EQ(pool.GetPoolStockKey("A"), first);
        EXPECT_EQ(Binds(), binds);
        // The quote stays bound; the new entry only refreshes it.
        EXPECT_EQ(service.Calls(zimem::Op::RequestQuote), quoteRequests);
        EXPECT_EQ(service.Symbol("A").nQuoteUpdates, quoteUpdates + 1);
        EXPECT_THAT(CPoolInspector(pool).UnusedIds(), IsEmpty());
        EXPECT_EQ(CPoolInspector(pool).UseCountOf("A"), 1);
        EXPECT_TRUE(CPoolInspector(pool).KeepOf("A"));
        EXPECT_EQ(service.OutstandingNamed("key A"), 1);
    }
}

TEST_F(PoolUnusedStoreTest, MaximumZeroDestroysRetiredStockKeyAtOnce) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    EXPECT_EQ(pool.GetMaxUnusedPoolSize(), 0);
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    StartLog();
    ASSERT_TRUE(pool.DelPoolStockKey("A"));
    EXPECT_THAT(TakeLog(), ElementsAre("quote A: Release()", "key A: Release()"));
    EXPECT_EQ(service.Outstanding(), 0);
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    EXPECT_EQ(Binds(), 2);
}

TEST_F(PoolUnusedStoreTest, TakesNewestOfTwoStockKeysOfOneIdentifier) {
    CStockkeyPoolMgr2 pool(-1);
    ASSERT_TRUE(pool.Init(&service));
    // "2330" never matches the stored identifier "2330.TW", so each round binds anew and
    // the store ends up with two stock keys of one identifier.
    ASSERT_TRUE(pool.AddPoolStockKey("2330", false, false));
    CStockKey2* older = pool.GetPoolStockKey("2330");
    ASSERT_TRUE(pool.DelPoolStockKey("2330"));
    ASSERT_TRUE(pool.AddPoolStockKey("2330", false, false));
    CStockKey2* newer = pool.GetPoolStockKey("2330");
    ASSERT_TRUE(pool.DelPoolStockKey("2330"));
    ASSERT_NE(older, newer);
    EXPECT_EQ(Binds(), 2);
    ASSERT_THAT(CPoolInspector(pool).Unused(), ElementsAre(newer, older));

    ASSERT_TRUE(pool.AddPoolStockKey("2330.TW", false, false));
    EXPECT_EQ(pool.GetPoolStockKey("2330.TW"), newer);
    EXPECT_THAT(CPoolInspector(pool).Unused(), ElementsAre(older));
    EXPECT_EQ(Binds(), 2);
}

TEST_F(PoolUnusedStoreTest, TakingOutClosesTheGapInOrder) {
    CStockkeyPoolMgr2 pool(-1);
    ASSERT_TRUE(pool.Init(&service));
    Retire(pool, {"A", "B", "C", "D"});
    ASSERT_THAT(CPoolInspector(pool).UnusedIds(), ElementsAre("D", "C", "B", "A"));
    ASSERT_TRUE(pool.AddPoolStockKey("C", false, false));
    EXPECT_THAT(CPoolInspector(pool).UnusedIds(), ElementsAre("D", "B", "A"));
    ASSERT_TRUE(pool.DelPoolStockKey("C"));
    EXPECT_THAT(CPoolInspector(pool).UnusedIds(), ElementsAre("C", "D", "B", "A"));
}

// The store compares full identifiers exactly: no case folding, no trimming of the wanted
// text, and the "."-suffix counts.
TEST_F(PoolUnusedStoreTest, MatchesFullIdentifierExactly) {
    struct Case {
        const char* stored;
        const char* wanted;
    };
    const Case cases[] = {
        {"A", "a"}, {"A", "A "}, {"A", " A"}, {"2330.TW", "2330"}, {"2330.TW", "2330.tw"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stored '") + c.stored + "', wanted '" + c.wanted + "'");
        CStockkeyPoolMgr2 pool(4);
        ASSERT_TRUE(pool.Init(&service));
        Retire(pool, {c.stored});
        const long binds = Binds();
        ASSERT_TRUE(pool.AddPoolStockKey(c.wanted, false, false));
        EXPECT_EQ(Binds(), binds + 1);
        EXPECT_THAT(CPoolInspector(pool).UnusedIds(), ElementsAre(c.stored));
        ASSERT_TRUE(pool.DelPoolStockKey(c.wanted));
    }
}

// A stock key without an attribute record reads its identifier as "UnDefine", so only that
// text takes it back.
TEST_F(PoolUnusedStoreTest, StockKeyWithoutAttributesIsTakenOnlyAsUndefined) {
    service.Symbol("B").bHasAttr = false;
    CStockkeyPoolMgr2 pool(4);
    ASSERT_TRUE(pool.Init(&service));
    Retire(pool, {"B"});
    ASSERT_THAT(CPoolInspector(pool).UnusedIds(), ElementsAre("UnDefine"));
    CStockKey2* stored = CPoolInspector(pool).Unused().front();

    ASSERT_TRUE(pool.AddPoolStockKey("B", false, false));
    EXPECT_NE(pool.GetPoolStockKey("B"), stored);
    ASSERT_TRUE(pool.AddPoolStockKey("UnDefine", false, false));
    EXPECT_EQ(pool.GetPoolStockKey("UnDefine"), stored);
    EXPECT_THAT(CPoolInspector(pool).Unused(), IsEmpty());
}

TEST_F(PoolUnusedStoreTest, SetMaxUnusedPoolSizeTrimsOldestAndBringsNothingBack) {
    CStockkeyPoolMgr2 pool(5);
    ASSERT_TRUE(pool.Init(&service));
    Retire(pool, {"A", "B", "C", "D"});
    ASSERT_THAT(CPoolInspector(pool).UnusedIds(), ElementsAre("D", "C", "B", "A"));

    StartLog();
    pool.SetMaxUnusedPoolSize(2);
    // Dropped in the store's order.
    EXPECT_THAT(TakeLog(), ElementsAre("quote B: Release()", "key B: Release()",
                                       "quote A: Release()", "key A: Release()"));
    EXPECT_EQ(pool.GetMaxUnusedPoolSize(), 2);
    EXPECT_THAT(CPoolInspector(pool).UnusedIds(), ElementsAre("D", "C"));
    EXPECT_EQ(service.OutstandingNamed("key A"), 0);
    EXPECT_EQ(service.OutstandingNamed("key B"), 0);

    pool.SetMaxUnusedPoolSize(5);
    EXPECT_THAT(CPoolInspector(pool).UnusedIds(), ElementsAre("D", "C"));

    pool.SetMaxUnusedPoolSize(-1);
    EXPECT_EQ(pool.GetMaxUnusedPoolSize(), -1);
    Retire(pool, {"A", "B"});
    EXPECT_THAT(CPoolInspector(pool).UnusedIds(), ElementsAre("B", "A", "D", "C"));

    pool.SetMaxUnusedPoolSize(0);
    EXPECT_THAT(CPoolInspector(pool).UnusedIds(), IsEmpty());
    EXPECT_EQ(service.Outstanding(), 0);
}

TEST_F(PoolUnusedStoreTest, MaximumNeedsNoService) {
    CStockkeyPoolMgr2 pool(3);
    EXPECT_EQ(pool.GetMaxUnusedPoolSize(), 3);
    pool.SetMaxUnusedPoolSize(7);
    EXPECT_EQ(pool.GetMaxUnusedPoolSize(), 7);
}

} // namespace
