// Copies of a pool manager share its registry entries and its unused store (with the store's
// maximum), copy its quote lists, and never take its service; assignment and swap move
// exactly those parts, and destruction gives back what nobody else holds without calling
// the proxy.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "proxy/ProxyRecord.h"
#include "tests/PoolTest.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class PoolCopyTest : public PoolTest {
protected:
    typedef std::map<unsigned long, std::string> Lists;
};

TEST_F(PoolCopyTest, CopySharesEntriesAndStoreButNotService) {
    CStockkeyPoolMgr2 source(2);
    ASSERT_TRUE(source.Init(&service));
    ASSERT_TRUE(source.AddPoolStockKey("A", false, false));
    ASSERT_TRUE(source.AddPoolStockKey("B", true, false));
    ASSERT_TRUE(source.AddPoolStockKey("C", false, false));
    ASSERT_TRUE(source.DelPoolStockKey("C"));

    CStockkeyPoolMgr2 copy(source);
    const CPoolInspector books(copy);
    EXPECT_EQ(books.Service(), nullptr);
    EXPECT_THAT(books.Symbols(), ElementsAre("A", "B"));
    EXPECT_TRUE(books.SharesEntriesWith(source, "A"));
    EXPECT_TRUE(books.SharesEntriesWith(source, "B"));
    EXPECT_TRUE(books.SharesStoreWith(source));
    EXPECT_EQ(copy.GetPoolStockKey("A"), source.GetPoolStockKey("A"));
    EXPECT_TRUE(books.KeepOf("B"));
    EXPECT_THAT(books.UnusedIds(), ElementsAre("C"));
    EXPECT_EQ(copy.GetMaxUnusedPoolSize(), 2);

    // Without a service of its own the copy cannot add, but it can look up and give back.
    EXPECT_FALSE(copy.AddPoolStockKey("A", false, false));
    EXPECT_FALSE(copy.AddPoolStockKey("D", false, false));
    EXPECT_EQ(books.UseCountOf("A"), 1);
    EXPECT_EQ(copy.UseCount(copy.GetPoolStockKey("A")), 1);
    EXPECT_EQ(copy.Search("Name B"), source.GetPoolStockKey("B"));
    EXPECT_EQ(service.Calls(zimem::Op::GetStockKey), 3);
}

TEST_F(PoolCopyTest, UseThroughOneManagerIsSeenThroughTheOther) {
    CStockkeyPoolMgr2 source(4);
    ASSERT_TRUE(source.Init(&service));
    ASSERT_TRUE(source.AddPoolStockKey("A", false, false));
    CStockKey2* key = source.GetPoolStockKey("A");
    CStockkeyPoolMgr2 copy(source);

    ASSERT_TRUE(source.AddPoolStockKey("A", false, false));
    EXPECT_EQ(CPoolInspector(copy).UseCountOf("A"), 2);
    ASSERT_TRUE(source.DelPoolStockKey("A"));
    ASSERT_TRUE(source.DelPoolStockKey("A"));
    // The source lets go of its entry; the copy keeps the shared one, now without uses.
    EXPECT_EQ(source.GetPoolStockKey("A"), nullptr);
    EXPECT_EQ(copy.GetPoolStockKey("A"), key);
    EXPECT_EQ(CPoolInspector(copy).UseCountOf("A"), 0);
    EXPECT_THAT(CPoolInspector(copy).Unused(), ElementsAre(key));

    // A new entry in the copy does not appear in the source.
    ASSERT_TRUE(copy.Init(&service));
    ASSERT_TRUE(copy.AddPoolStockKey("B", false, false));
    EXPECT_EQ(source.GetPoolStockKey("B"), nullptr);
    EXPECT_EQ(CPoolInspector(source).Service(), &service);
}

TEST_F(PoolCopyTest, MaximumAndStoreAreSharedByCopies) {
    CStockkeyPoolMgr2 source(-1);
    ASSERT_TRUE(source.Init(&service));
    for (const char* symbol : {"A", "B", "C"}) {
        ASSERT_TRUE(source.AddPoolStockKey(symbol, false, false));
        ASSERT_TRUE(source.DelPoolStockKey(symbol));
    }
    CStockkeyPoolMgr2 copy(source);
    copy.SetMaxUnusedPoolSize(1);
    EXPECT_EQ(source.GetMaxUnusedPoolSize(), 1);
    EXPECT_THAT(CPoolInspector(source).UnusedIds(), ElementsAre("C"));
    EXPECT_EQ(service.OutstandingNamed("key A"), 0);

    // The copy's clearing empties the shared store for the source as well.
    copy.ClearPoolStockKey();
    EXPECT_THAT(CPoolInspector(source).Unused(), IsEmpty());
    EXPECT_EQ(service.Outstanding(), 0);
}

TEST_F(PoolCopyTest, CopyHasItsOwnQuoteLists) {
    CStockkeyPoolMgr2 source;
    ASSERT_TRUE(source.Init(&service));
    const unsigned long before = source.AddQuoteListWithData("A,B", true, false);
    CStockkeyPoolMgr2 copy(source);
    const unsigned long after = source.AddQuoteListWithData("C", true, false);
    EXPECT_EQ(CPoolInspector(copy).QuoteLists(), (Lists{{before, "A,B"}}));
    EXPECT_EQ(CPoolInspector(source).QuoteLists(), (Lists{{before, "A,B"}, {after, "C"}}));

    // Removing through the copy gives back uses of the shared entries but leaves the
    // source's map as it was.
    EXPECT_TRUE(copy.RemoveQuoteListWithData(before));
    EXPECT_THAT(CPoolInspector(copy).QuoteLists(), IsEmpty());
    EXPECT_EQ(CPoolInspector(source).QuoteLists(), (Lists{{before, "A,B"}, {after, "C"}}));
    EXPECT_EQ(CPoolInspector(source).UseCountOf("A"), 0);
}

TEST_F(PoolCopyTest, AssignmentTakesSourcePartsAndKeepsOwnService) {
    zimem::CMemService other;
    other.AddSymbol("D", "Other D");
    {
        CStockkeyPoolMgr2 source(3);
        ASSERT_TRUE(source.Init(&service));
        ASSERT_TRUE(source.AddPoolStockKey("A", false, false));
        const unsigned long list = source.AddQuoteListWithData("B", true, false);

        CStockkeyPoolMgr2 target(1);
        ASSERT_TRUE(target.Init(&other));
        ASSERT_TRUE(target.AddPoolStockKey("D", false, false));
        const unsigned long ownList = target.AddQuoteListWithData("D", false, false);
        ASSERT_EQ(other.OutstandingNamed("key D"), 1);

        other.EnableLog(true);
        target = source;
        // The target's former entry is destroyed, not stored: it held the last share.
        EXPECT_EQ(other.OutstandingNamed("key D"), 0);
        EXPECT_THAT(other.TakeLog(), ElementsAre("quote D: Release()", "key D: Release()"));
        EXPECT_EQ(CPoolInspector(target).Service(), &other);
        EXPECT_THAT(CPoolInspector(target).Symbols(), ElementsAre("A", "B"));
        EXPECT_TRUE(CPoolInspector(target).SharesEntriesWith(source, "A"));
        EXPECT_TRUE(CPoolInspector(target).SharesStoreWith(source));
        EXPECT_EQ(target.GetMaxUnusedPoolSize(), 3);
        EXPECT_EQ(CPoolInspector(target).QuoteLists(), (Lists{{list, "B"}}));
        // The target's own list is forgotten, not ended at the proxy.
        EXPECT_EQ(zqproxy::Lists().count(ownList), 1u);

        // New stock keys of the target come from its own service.
        ASSERT_TRUE(target.AddPoolStockKey("D", false, false));
        EXPECT_EQ(other.OutstandingNamed("key D"), 1);
        EXPECT_EQ(source.GetPoolStockKey("D"), nullptr);
    }
    EXPECT_TRUE(other.Balanced()) << other.Report();
}

TEST_F(PoolCopyTest, SelfAssignmentAndSelfSwapChangeNothing) {
    CStockkeyPoolMgr2 pool(2);
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    ASSERT_TRUE(pool.AddPoolStockKey("B", true, false));
    ASSERT_TRUE(pool.DelPoolStockKey("B"));
    ASSERT_TRUE(pool.AddPoolStockKey("C", false, false));
    ASSERT_TRUE(pool.DelPoolStockKey("C"));
    const unsigned long list = pool.AddQuoteListWithData("A,D", true, false);
    const CPoolInspector books(pool);
    const std::vector<CStockKey2*> keys = {pool.GetPoolStockKey("A"), pool.GetPoolStockKey("B"),
                                           pool.GetPoolStockKey("D")};
    const std::vector<CStockKey2*> unused = books.Unused();
    const size_t proxyCalls = zqproxy::Calls().size();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "self-assignment" : "self-swap");
        StartLog();
        if (round == 0) {
            CStockkeyPoolMgr2& same = pool;
            pool = same;
        } else {
            pool.swap(pool);
        }
        EXPECT_THAT(TakeLog(), IsEmpty());
        EXPECT_EQ(books.Service(), &service);
        EXPECT_THAT(books.Symbols(), ElementsAre("A", "B", "D"));
        EXPECT_EQ(books.UseCountOf("A"), 2);
        EXPECT_EQ(books.UseCountOf("B"), 0);
        EXPECT_TRUE(books.KeepOf("B"));
        EXPECT_EQ((std::vector<CStockKey2*>{pool.GetPoolStockKey("A"), pool.GetPoolStockKey("B"),
                                            pool.GetPoolStockKey("D")}),
                  keys);
        EXPECT_EQ(books.Unused(), unused);
        EXPECT_EQ(pool.GetMaxUnusedPoolSize(), 2);
        EXPECT_EQ(books.QuoteLists(), (Lists{{list, "A,D"}}));
        EXPECT_EQ(zqproxy::Calls().size(), proxyCalls);
    }
}

TEST_F(PoolCopyTest, SwapExchangesEverythingButTheServices) {
    zimem::CMemService other;
    other.AddSymbol("B", "Other B");
    {
        CStockkeyPoolMgr2 first(1);
        ASSERT_TRUE(first.Init(&service));
        ASSERT_TRUE(first.AddPoolStockKey("A", false, false));
        const unsigned long firstList = first.AddQuoteListWithData("C", true, false);
        CStockkeyPoolMgr2 second(-1);
        ASSERT_TRUE(second.Init(&other));
        ASSERT_TRUE(second.AddPoolStockKey("B", false, false));
        ASSERT_TRUE(second.DelPoolStockKey("B"));
        CStockKey2* a = first.GetPoolStockKey("A");

        StartLog();
        first.swap(second);
        EXPECT_THAT(TakeLog(), IsEmpty());
        EXPECT_EQ(CPoolInspector(first).Service(), &service);
        EXPECT_EQ(CPoolInspector(second).Service(), &other);
        EXPECT_THAT(CPoolInspector(first).Symbols(), IsEmpty());
        EXPECT_THAT(CPoolInspector(first).UnusedIds(), ElementsAre("B"));
        EXPECT_EQ(first.GetMaxUnusedPoolSize(), -1);
        EXPECT_THAT(CPoolInspector(first).QuoteLists(), IsEmpty());
        EXPECT_THAT(CPoolInspector(second).Symbols(), ElementsAre("A", "C"));
        EXPECT_EQ(second.GetPoolStockKey("A"), a);
        EXPECT_THAT(CPoolInspector(second).Unused(), IsEmpty());
        EXPECT_EQ(second.GetMaxUnusedPoolSize(), 1);
        EXPECT_EQ(CPoolInspector(second).QuoteLists(), (Lists{{firstList, "C"}}));

        // The swapped-in store's stock key of "B" is taken back by a request of "B", through
        // whichever service the manager now has.
        const long binds = service.Calls(zimem::Op::GetStockKey);
        ASSERT_TRUE(first.AddPoolStockKey("B", false, false));
        EXPECT_EQ(service.Calls(zimem::Op::GetStockKey), binds);
        EXPECT_EQ(first.GetPoolStockKey("B")->GetAttrFieldString(2, -1, -1), "Other B");
    }
    EXPECT_TRUE(other.Balanced()) << other.Report();
}

TEST_F(PoolCopyTest, DestructionCallsNoProxyAndGivesBackStoreBeforeRegistry) {
    auto pool = std::make_unique<CStockkeyPoolMgr2>(2);
    ASSERT_TRUE(pool->Init(&service));
    ASSERT_TRUE(pool->AddPoolStockKey("A", false, false));
    ASSERT_TRUE(pool->DelPoolStockKey("A"));
    const unsigned long list = pool->AddQuoteListWithData("B", true, false);
    const size_t proxyCalls = zqproxy::Calls().size();
    StartLog();
    {
        // A copy going away gives back nothing that its source still holds.
        CStockkeyPoolMgr2 copy(*pool);
    }
    EXPECT_THAT(TakeLog(), IsEmpty());

    StartLog();
    pool.reset();
    EXPECT_THAT(TakeLog(), ElementsAre("quote A: Release()", "key A: Release()",
                                       "quote B: Release()", "key B: Release()"));
    EXPECT_EQ(zqproxy::Calls().size(), proxyCalls);
    EXPECT_EQ(zqproxy::Lists().count(list), 1u);
    EXPECT_EQ(service.Outstanding(), 0);
}

// A manager and its copy share an entry, so both may give its stock key back; the shared
// store keeps it once, and a later renewal binds a new stock key instead of taking the same
// one out a second time.
TEST_F(PoolCopyTest, SharedStoreKeepsAStockKeyGivenBackThroughBothOnce) {
    CStockkeyPoolMgr2 pool(4);
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    CStockKey2* first = pool.GetPoolStockKey("A");
    CStockkeyPoolMgr2 copy(pool);
    ASSERT_TRUE(copy.Init(&service));
    ASSERT_TRUE(pool.DelPoolStockKey("A"));
    ASSERT_TRUE(copy.DelPoolStockKey("A"));
    EXPECT_THAT(CPoolInspector(pool).Unused(), ElementsAre(first));

    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    EXPECT_EQ(pool.GetPoolStockKey("A"), first);
    const long binds = service.Calls(zimem::Op::GetStockKey);
    ASSERT_TRUE(pool.RenewPoolStockKey("A"));
    EXPECT_EQ(service.Calls(zimem::Op::GetStockKey), binds + 1);
    EXPECT_NE(pool.GetPoolStockKey("A"), first);
    EXPECT_EQ(service.Outstanding(first), 0);
}

TEST_F(PoolCopyTest, LastOfSharingManagersGivesBackSharedStockKeys) {
    auto source = std::make_unique<CStockkeyPoolMgr2>(2);
    ASSERT_TRUE(source->Init(&service));
    ASSERT_TRUE(source->AddPoolStockKey("A", false, false));
    ASSERT_TRUE(source->AddPoolStockKey("B", false, false));
    ASSERT_TRUE(source->DelPoolStockKey("B"));
    CStockkeyPoolMgr2 copy(*source);
    source.reset();
    EXPECT_EQ(service.Outstanding(), 4);
    EXPECT_EQ(copy.GetPoolStockKey("A")->GetAttrFieldString(1, 8, -1), "A");
    EXPECT_THAT(CPoolInspector(copy).UnusedIds(), ElementsAre("B"));
}

} // namespace
