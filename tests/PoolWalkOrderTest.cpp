// The registry keeps its symbol order lazily: entries added since the last walk wait after
// the sorted ones, and one that leaves leaves a gap until the next walk sorts them in. None
// of it may show: every walk in symbol order sees every entry in that order, however many
// came since the last; entries leave from either part, and during a walk; a symbol that
// comes after one left starts as a new entry; an entry that a copied manager still holds
// stays the copy's; a walk inside a walk reads ahead of no gap; and the registry lets go of
// its entries last symbol first, however unsorted it was.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/PoolInspector.h"
#include "tests/PoolTest.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using zimem::Op;

namespace {

class PoolWalkOrderTest : public PoolTest {
protected:
    void AddMarket() override {} // each case makes its own
    // `count` symbols "S000".., all with the second text "Same" and attribute field 112 at
    // 7, and their identifiers in a shuffled order.
    std::vector<std::string> AddMarket(int count) {
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i) {
            const std::string id = "S" + std::to_string(1000 + i).substr(1);
            ids.push_back(id);
            service.AddSymbol(id, "Same").attr.nAttr112 = 7;
        }
        std::vector<std::string> shuffled = ids;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(static_cast<unsigned>(count)));
        return shuffled;
    }
};

// From one entry to more than the first table of the index holds.
const int kCounts[] = {1, 2, 5, 8, 9, 70};

TEST_F(PoolWalkOrderTest, EveryWalkSeesEveryEntryInSymbolOrder) {
    for (int count : kCounts) {
        SCOPED_TRACE(count);
        std::vector<std::string> ids = AddMarket(count);
        std::vector<std::string> ordered = ids;
        std::sort(ordered.begin(), ordered.end());

        CStockkeyPoolMgr2 pool(-1);
        ASSERT_TRUE(pool.Init(&service));
        for (const std::string& id : ids)
            ASSERT_TRUE(pool.AddPoolStockKey(id.c_str(), false, false));
        ASSERT_TRUE(CPoolInspector(pool).IndexAgrees());
        // Every entry shares the second text: the first in symbol order is the answer.
        EXPECT_EQ(pool.Search("Same"), pool.GetPoolStockKey(ordered.front().c_str()));

        // Message 1 renews in symbol order: the service sees the binds in that order.
        for (const std::string& id : ids) // gaps, then new entries after the sorted ones
            ASSERT_TRUE(pool.DelPoolStockKey(id.c_str()));
        for (const std::string& id : ids)
            ASSERT_TRUE(pool.AddPoolStockKey(id.c_str(), false, false));
        StartLog();
        const std::int16_t value = 7;
        ASSERT_EQ(pool.DoZQSDataNotify(1, reinterpret_cast<LONG_PTR>(&value)), 1);
        std::vector<std::string> renewed;
        for (const std::string& line : TakeLog()) {
            if (line.rfind("service: GetStockKey(", 0) == 0)
                renewed.push_back(line.substr(21, 4));
        }
        EXPECT_THAT(renewed, ElementsAreArray(ordered));

        // Reclaim moves kept entries without uses, new and sorted, to the store in symbol
        // order, erasing each as it walks: the store's newest is the last in order.
        pool.ClearPoolStockKey();
        for (const std::string& id : ids) {
            ASSERT_TRUE(pool.AddPoolStockKey(id.c_str(), true, false));
            ASSERT_TRUE(pool.DelPoolStockKey(id.c_str()));
        }
        pool.ReclaimPoolStockKey();
        std::vector<std::string> stored = CPoolInspector(pool).UnusedIds();
        std::reverse(stored.begin(), stored.end());
        EXPECT_THAT(stored, ElementsAreArray(ordered));
        EXPECT_TRUE(CPoolInspector(pool).IndexAgrees());
    }
}

// Search sees the registry as it is after every change: entries that come and go, and a swap
// with another manager, whose order was sorted too.
TEST_F(PoolWalkOrderTest, SearchSeesTheRegistryAsItIsNow) {
    service.AddSymbol("A", "Alpha");
    service.AddSymbol("B", "Beta");
    service.AddSymbol("C", "Gamma");
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    for (const char* id : {"A", "B", "C"})
        ASSERT_TRUE(pool.AddPoolStockKey(id, false, false));
    ASSERT_EQ(pool.Search("Beta"), pool.GetPoolStockKey("B"));

    ASSERT_TRUE(pool.DelPoolStockKey("A"));
    ASSERT_TRUE(pool.DelPoolStockKey("B"));
    EXPECT_EQ(pool.Search("Beta"), nullptr);
    EXPECT_EQ(pool.Search("Gamma"), pool.GetPoolStockKey("C"));

    CStockkeyPoolMgr2 other;
    ASSERT_TRUE(other.Init(&service));
    EXPECT_EQ(other.Search("Gamma"), nullptr);
    other.swap(pool);
    EXPECT_EQ(other.Search("Gamma"), other.GetPoolStockKey("C"));
    EXPECT_EQ(pool.Search("Gamma"), nullptr);

    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    EXPECT_EQ(pool.Search("Alpha"), pool.GetPoolStockKey("A"));
}

// Entries leave from the sorted part and from the newer one, in any order, and come back.
TEST_F(PoolWalkOrderTest, EntriesLeaveAndReturnFromEitherPart) {
    const std::vector<std::string> ids = AddMarket(40);
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    std::mt19937 random(3);
    std::vector<std::string> registered;
    for (int step = 0; step < 2000; ++step) {
        const std::string& id = ids[random() % ids.size()];
        auto at = std::find(registered.begin(), registered.end(), id);
        if (at == registered.end()) {
            ASSERT_TRUE(pool.AddPoolStockKey(id.c_str(), false, false));
            registered.push_back(id);
        } else {
            ASSERT_TRUE(pool.DelPoolStockKey(id.c_str()));
            registered.erase(at);
        }
        if (step % 97 == 0) // sorts them in now and then
            pool.Search("none");
        ASSERT_TRUE(CPoolInspector(pool).IndexAgrees()) << step;
    }
    std::sort(registered.begin(), registered.end());
    EXPECT_THAT(CPoolInspector(pool).Symbols(), ElementsAreArray(registered));
    for (const std::string& id : ids)
        EXPECT_EQ(pool.GetPoolStockKey(id.c_str()) != nullptr,
                  std::binary_search(registered.begin(), registered.end(), id))
            << id;
}

// A kept entry that leaves (by reclaiming) leaves nothing of itself to the next symbol, made
// without keep: that symbol must leave at its last use.
TEST_F(PoolWalkOrderTest, AReusedEntryStartsAsANewOne) {
    service.AddSymbol("A", "Alpha");
    service.AddSymbol("B", "Beta");
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", true, false));
    ASSERT_TRUE(pool.DelPoolStockKey("A"));
    ASSERT_TRUE(pool.DelPoolStockKey("A"));
    pool.ReclaimPoolStockKey();
    ASSERT_THAT(CPoolInspector(pool).Symbols(), ::testing::IsEmpty());

    ASSERT_TRUE(pool.AddPoolStockKey("B", false, false));
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("B"), 1);
    EXPECT_FALSE(CPoolInspector(pool).KeepOf("B"));
    ASSERT_TRUE(pool.DelPoolStockKey("B"));
    EXPECT_EQ(pool.GetPoolStockKey("B"), nullptr);
    EXPECT_EQ(service.Outstanding(), 0);
}

// An entry that leaves one manager while a copy still holds it stays the copy's, registered
// and in its order: the next symbol of the first manager gets an entry of its own.
TEST_F(PoolWalkOrderTest, AnEntryACopyStillHoldsIsNeverReused) {
    service.AddSymbol("A", "Alpha");
    service.AddSymbol("B", "Beta");
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    CStockkeyPoolMgr2 copy(pool);
    CStockKey2* a = copy.GetPoolStockKey("A");
    ASSERT_TRUE(pool.DelPoolStockKey("A")); // leaves pool; the shared entry is at no use

    ASSERT_TRUE(pool.AddPoolStockKey("B", false, false));
    EXPECT_THAT(CPoolInspector(copy).Symbols(), ElementsAre("A"));
    EXPECT_EQ(copy.GetPoolStockKey("A"), a);
    EXPECT_EQ(CPoolInspector(copy).UseCountOf("A"), 0);
    EXPECT_FALSE(CPoolInspector(pool).SharesEntriesWith(copy, "B"));
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("B"), 1);
    EXPECT_TRUE(CPoolInspector(pool).IndexAgrees());
    EXPECT_TRUE(CPoolInspector(copy).IndexAgrees());
}

// A walk from inside a walk that erases (searches called back from the release of a stock
// key that reclaiming let go) sees exactly the entries still registered, and the outer walk
// goes on to every entry after the one it erased.
TEST_F(PoolWalkOrderTest, AWalkInsideAWalkThatErasesSeesTheEntriesLeft) {
    const std::vector<std::string> ids = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
    for (const std::string& id : ids)
        service.AddSymbol(id, "Name " + id);
    CStockkeyPoolMgr2 pool(0); // keeps nothing: each reclaimed stock key goes at once
    ASSERT_TRUE(pool.Init(&service));
    // Added last first, so that the walk sorts them all in; every other one kept at no use.
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
        const bool reclaimed = (*id)[0] % 2 == 1; // A, C, E, G, I
        ASSERT_TRUE(pool.AddPoolStockKey(id->c_str(), reclaimed, false));
        if (reclaimed) {
            ASSERT_TRUE(pool.DelPoolStockKey(id->c_str()));
        }
    }
    std::vector<std::string> seen; // the symbols found by search, at each release
    service.CallBack(
        Op::Release,
        [&] {
            std::string found;
            for (const std::string& id : ids) {
                if (pool.Search(("Name " + id).c_str()) != nullptr)
                    found += id;
            }
            if (seen.empty() || seen.back() != found)
                seen.push_back(found);
        },
        -1);
    pool.ReclaimPoolStockKey();
    service.ClearCallBacks();
    EXPECT_THAT(seen, ElementsAre("BCDEFGHI", "BDEFGHI", "BDFGHI", "BDFHI", "BDFH"));
    EXPECT_THAT(CPoolInspector(pool).Symbols(), ElementsAre("B", "D", "F", "H"));
    EXPECT_TRUE(CPoolInspector(pool).IndexAgrees());
}

// The same with more entries than an outer walk reads ahead of: the gaps that the outer walk
// leaves behind it lie ahead of an inner walk, which must take the order as it is and ask for
// no entry ahead of it.
TEST_F(PoolWalkOrderTest, AWalkInsideAWalkReadsAheadOfNoGap) {
    const std::vector<std::string> ids = AddMarket(40);
    CStockkeyPoolMgr2 pool(0);
    ASSERT_TRUE(pool.Init(&service));
    std::vector<std::string> left; // the entries reclaiming leaves, in symbol order
    for (const std::string& id : ids) {
        const bool reclaimed = id.back() % 2 == 0;
        ASSERT_TRUE(pool.AddPoolStockKey(id.c_str(), reclaimed, false));
        if (reclaimed) {
            ASSERT_TRUE(pool.DelPoolStockKey(id.c_str()));
        } else {
            left.push_back(id);
        }
    }
    std::sort(left.begin(), left.end());
    std::vector<std::size_t> seen; // the entries an inner walk met, at each release
    service.CallBack(
        Op::Release,
        [&] {
            std::size_t entries = 0;
            pool.Search("none"); // a whole walk
            for (const std::string& id : ids)
                entries += pool.GetPoolStockKey(id.c_str()) != nullptr;
            seen.push_back(entries);
        },
        -1);
    pool.ReclaimPoolStockKey();
    service.ClearCallBacks();
    // A quote and a key each, released once their entry has left.
    ASSERT_EQ(seen.size(), 2 * (ids.size() - left.size()));
    EXPECT_EQ(seen.front(), ids.size() - 1);
    EXPECT_EQ(seen.back(), left.size());
    EXPECT_THAT(CPoolInspector(pool).Symbols(), ElementsAreArray(left));
    EXPECT_TRUE(CPoolInspector(pool).IndexAgrees());
}

// Whatever lets go of the whole registry (the manager's destruction, ClearPoolStockKey, an
// assignment over it) releases its stock keys last symbol first, entries added since the
// last walk and entries after a gap included.
TEST_F(PoolWalkOrderTest, TheRegistryLetsGoLastSymbolFirst) {
    struct Case {
        const char* name;
        std::function<void(std::unique_ptr<CStockkeyPoolMgr2>&)> letGo;
    };
    const Case cases[] = {
        {"destruction", [](std::unique_ptr<CStockkeyPoolMgr2>& pool) { pool.reset(); }},
        {"ClearPoolStockKey",
         [](std::unique_ptr<CStockkeyPoolMgr2>& pool) { pool->ClearPoolStockKey(); }},
        {"assignment",
         [](std::unique_ptr<CStockkeyPoolMgr2>& pool) {
             const CStockkeyPoolMgr2 empty;
             *pool = empty;
         }},
    };
    const std::vector<std::string> ids = AddMarket(12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pool = std::make_unique<CStockkeyPoolMgr2>(0);
        ASSERT_TRUE(pool->Init(&service));
        std::vector<std::string> registered;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            ASSERT_TRUE(pool->AddPoolStockKey(ids[i].c_str(), false, false));
            if (i == ids.size() / 2)
                pool->Search("none"); // half of them sorted in
        }
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (i % 3 == 1) { // gaps in either part
                ASSERT_TRUE(pool->DelPoolStockKey(ids[i].c_str()));
            } else {
                registered.push_back(ids[i]);
            }
        }
        std::sort(registered.rbegin(), registered.rend());
        StartLog();
        c.letGo(pool);
        std::vector<std::string> released;
        for (const std::string& line : TakeLog()) {
            if (line.rfind("key ", 0) == 0)
                released.push_back(line.substr(4, 4));
        }
        EXPECT_THAT(released, ElementsAreArray(registered));
        EXPECT_EQ(service.Outstanding(), 0) << service.Report();
    }
}

} // namespace
