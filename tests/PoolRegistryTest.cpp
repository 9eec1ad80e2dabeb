// The pool registry: one shared stock key per symbol text with a use count, entries that
// stay without uses when made with the keep flag, the lookups by symbol, by stock key and by
// second attribute text, the symbol lists that CheckStockkey splits, clearing, and Init.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "proxy/ProxyRecord.h"
#include "tests/PoolInspector.h"
#include "tests/PoolTest.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

class PoolRegistryTest : public PoolTest {
protected:
    void AddMarket() override {
        service.AddSymbol("A", "Alpha");
        service.AddSymbol("B", "Beta");
        service.AddSymbol("C", "Gamma");
        service.AddSymbol("2330.TW", "Twin");
        service.AddAlias("2330.TW", "2330");
    }
};

TEST_F(PoolRegistryTest, SharesOneStockKeyPerSymbol) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    CStockKey2* first = pool.GetPoolStockKey("A");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, true));
    EXPECT_EQ(pool.GetPoolStockKey("A"), first);
    EXPECT_EQ(Binds(), 1);
    EXPECT_EQ(service.Calls(zimem::Op::RequestQuote), 1);
    // Every use refreshes the quote.
    EXPECT_EQ(service.Symbol("A").nQuoteUpdates, 2);
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("A"), 2);
    EXPECT_EQ(pool.UseCount(first), 2);

    ASSERT_TRUE(pool.DelPoolStockKey("A"));
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("A"), 1);
    EXPECT_EQ(pool.GetPoolStockKey("A"), first);
    ASSERT_TRUE(pool.DelPoolStockKey("A"));
    EXPECT_EQ(pool.GetPoolStockKey("A"), nullptr);
    EXPECT_THAT(CPoolInspector(pool).Symbols(), IsEmpty());
    EXPECT_EQ(service.Outstanding(), 0);
}

TEST_F(PoolRegistryTest, KeysAreExactCaseSensitiveTexts) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    for (const char* symbol : {"A", "a", "A ", " A"})
        ASSERT_TRUE(pool.AddPoolStockKey(symbol, false, false)) << symbol;
    EXPECT_THAT(CPoolInspector(pool).Symbols(), ElementsAre(" A", "A", "A ", "a"));
    EXPECT_EQ(pool.GetPoolStockKey("A  "), nullptr);
    EXPECT_EQ(Binds(), 4);
}

TEST_F(PoolRegistryTest, GetPoolStockKeyTakesNoUseAndRefreshesNothing) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    StartLog();
    EXPECT_NE(pool.GetPoolStockKey("A"), nullptr);
    EXPECT_EQ(pool.GetPoolStockKey(""), nullptr);
    EXPECT_EQ(pool.GetPoolStockKey("B"), nullptr);
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("A"), 1);
}

TEST_F(PoolRegistryTest, EntryWithoutKeepLeavesAtZeroUses) {
    CStockkeyPoolMgr2 pool(4);
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    CStockKey2* key = pool.GetPoolStockKey("A");
    EXPECT_FALSE(CPoolInspector(pool).KeepOf("A"));
    ASSERT_TRUE(pool.DelPoolStockKey("A"));
    EXPECT_EQ(pool.GetPoolStockKey("A"), nullptr);
    EXPECT_THAT(CPoolInspector(pool).Unused(), ElementsAre(key));
    // Further releases find no entry and change nothing.
    EXPECT_TRUE(pool.DelPoolStockKey("A"));
    EXPECT_THAT(CPoolInspector(pool).Unused(), ElementsAre(key));
}

// Callers pair every add with a delete; a kept entry does not stop counting at zero, so a
// stray extra delete is paid back by the next add instead of being forgotten.
TEST_F(PoolRegistryTest, KeptEntryStaysWithoutUsesAndCountsBelowZero) {
    CStockkeyPoolMgr2 pool(4);
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", true, false));
    CStockKey2* key = pool.GetPoolStockKey("A");
    ASSERT_TRUE(CPoolInspector(pool).KeepOf("A"));

    ASSERT_TRUE(pool.DelPoolStockKey("A"));
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("A"), 0);
    EXPECT_EQ(pool.GetPoolStockKey("A"), key);
    EXPECT_EQ(pool.UseCount(key), 0);
    ASSERT_TRUE(pool.DelPoolStockKey("A"));
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("A"), -1);
    EXPECT_EQ(pool.UseCount(key), -1);
    EXPECT_THAT(CPoolInspector(pool).Unused(), IsEmpty());

    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("A"), 0);
    EXPECT_TRUE(CPoolInspector(pool).KeepOf("A"));
    EXPECT_EQ(pool.GetPoolStockKey("A"), key);
    EXPECT_EQ(Binds(), 1);
}

// A count driven to the limits of int stops there instead of overflowing.
TEST_F(PoolRegistryTest, UseCountsStopAtTheLimitsOfInt) {
    CStockkeyPoolMgr2 pool(4);
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", true, false));
    CPoolInspector inspector(pool);
    inspector.SetUseCount("A", INT_MIN + 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(pool.DelPoolStockKey("A"));
    EXPECT_EQ(inspector.UseCountOf("A"), INT_MIN);
    EXPECT_TRUE(inspector.KeepOf("A"));

    inspector.SetUseCount("A", INT_MAX - 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(pool.AddPoolStockKey("A", true, false));
    EXPECT_EQ(inspector.UseCountOf("A"), INT_MAX);
}

TEST_F(PoolRegistryTest, KeepFlagIsSetOnlyWhenTheEntryIsMade) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    ASSERT_TRUE(pool.AddPoolStockKey("A", true, false));
    EXPECT_FALSE(CPoolInspector(pool).KeepOf("A"));
    ASSERT_TRUE(pool.DelPoolStockKey("A"));
    ASSERT_TRUE(pool.DelPoolStockKey("A"));
    EXPECT_EQ(pool.GetPoolStockKey("A"), nullptr);
}

TEST_F(PoolRegistryTest, RefusesEmptyTextAndMissingService) {
    {
        CStockkeyPoolMgr2 pool;
        EXPECT_FALSE(pool.AddPoolStockKey("A", false, false));
        EXPECT_FALSE(pool.AddPoolStockKey("A", true, true));
        EXPECT_TRUE(pool.DelPoolStockKey("A"));
        EXPECT_FALSE(pool.DelPoolStockKey(""));
        EXPECT_EQ(pool.GetPoolStockKey("A"), nullptr);
        EXPECT_EQ(pool.Search("Alpha"), nullptr);
        EXPECT_EQ(pool.UseCount(nullptr), 0);
        EXPECT_FALSE(pool.DelPoolStockKey(static_cast<CStockKey2*>(nullptr)));
    }
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    EXPECT_FALSE(pool.AddPoolStockKey("", false, false));
    EXPECT_FALSE(pool.DelPoolStockKey(""));
    EXPECT_THAT(CPoolInspector(pool).Symbols(), IsEmpty());
    EXPECT_EQ(Binds(), 0);
}

// The service answers an unknown symbol with no key, and binding still "succeeds": the host
// gets an entry whose stock key answers as unbound rather than a failure it would have to
// tell apart from an empty text. Lookups by that stock key then read its identifier as
// "UnDefine".
TEST_F(PoolRegistryTest, UnknownSymbolStillGetsAnEntry) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("NOPE", false, false));
    CStockKey2* key = pool.GetPoolStockKey("NOPE");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(Binds(), 1);
    EXPECT_EQ(service.Acquisitions(), 0);
    EXPECT_EQ(key->GetAttrFieldString(1, 8, -1), "UnDefine");
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("NOPE"), 1);

    EXPECT_EQ(pool.UseCount(key), 0);
    EXPECT_TRUE(pool.DelPoolStockKey(key));
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("NOPE"), 1);
    // An entry under "UnDefine" itself is what such lookups reach.
    ASSERT_TRUE(pool.AddPoolStockKey("UnDefine", false, false));
    EXPECT_EQ(pool.UseCount(key), 1);
    EXPECT_TRUE(pool.DelPoolStockKey(key));
    EXPECT_EQ(pool.GetPoolStockKey("UnDefine"), nullptr);
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("NOPE"), 1);
}

// A window that gives back a symbol it never took must not be told it failed: the release
// is idempotent for the caller, and only an empty text counts as a wrong argument.
TEST_F(PoolRegistryTest, DeletingUnregisteredSymbolReturnsTrue) {
    CStockkeyPoolMgr2 pool(4);
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    StartLog();
    EXPECT_TRUE(pool.DelPoolStockKey("B"));
    EXPECT_TRUE(pool.DelPoolStockKey("a"));
    EXPECT_FALSE(pool.DelPoolStockKey(""));
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_THAT(CPoolInspector(pool).Symbols(), ElementsAre("A"));
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("A"), 1);
    EXPECT_THAT(CPoolInspector(pool).Unused(), IsEmpty());
}

TEST_F(PoolRegistryTest, LookupsByStockKeyUseIdentifierWithoutSuffix) {
    service.AddSymbol("X.Y.Z", "Dots");
    service.AddSymbol(".LEAD", "Lead");
    struct Case {
        const char* registered;     // the symbol text the stock key is registered under
        const char* alsoRegistered; // another entry, or null
        const char* reached;        // the entry the lookups reach, or null
        bool deleteResult;
    };
    const Case cases[] = {
        {"A", nullptr, "A", true},
        {"2330.TW", nullptr, nullptr, true},
        {"2330.TW", "2330", "2330", true},
        {"X.Y.Z", "X.Y", "X.Y", true},
        // The identifier without its suffix is empty: no entry can be reached.
        {".LEAD", nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registered);
        CStockkeyPoolMgr2 pool;
        ASSERT_TRUE(pool.Init(&service));
        ASSERT_TRUE(pool.AddPoolStockKey(c.registered, false, false));
        ASSERT_TRUE(pool.AddPoolStockKey(c.registered, false, false));
        if (c.alsoRegistered) {
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(pool.AddPoolStockKey(c.alsoRegistered, false, false));
        }
        CStockKey2* key = pool.GetPoolStockKey(c.registered);
        const CPoolInspector books(pool);
        const int expected = c.reached ? books.UseCountOf(c.reached) : 0;
        EXPECT_EQ(pool.UseCount(key), expected);

        const std::vector<PoolEntryView> before = books.Entries();
        EXPECT_EQ(pool.DelPoolStockKey(key), c.deleteResult);
        for (const PoolEntryView& entry : before) {
            const bool reached = c.reached && entry.strSymbol == c.reached;
            EXPECT_EQ(books.UseCountOf(entry.strSymbol), entry.nUseCount - (reached ? 1 : 0))
                << entry.strSymbol;
        }
    }
}

TEST_F(PoolRegistryTest, SearchFindsSecondTextAndPrefersSmallerKey) {
    service.AddSymbol("D", "Alpha");
    service.AddSymbol("E", "Padded \t ");
    service.AddSymbol("F", "");
    service.AddSymbol("G", "NoRecord");
    service.Symbol("G").bHasAttr = false;
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    EXPECT_EQ(pool.Search("Alpha"), nullptr);
    // Registered in descending order, so that the map's order and not the order of adding
    // decides the tie between A and D.
    for (const char* symbol : {"G", "F", "E", "D", "C", "B", "A"})
        ASSERT_TRUE(pool.AddPoolStockKey(symbol, false, false));

    struct Case {
        const char* text;
        const char* found; // the symbol whose stock key is found, or null
    };
    const Case cases[] = {
        {"Alpha", "A"},          {"Beta", "B"},      {"Padded", "E"}, {"Padded ", nullptr},
        {"Padded \t ", nullptr}, {"alpha", nullptr}, {"", "F"},       {"UnDefine", "G"},
        {"NoRecord", nullptr},   {"Gamm", nullptr},
    };
    StartLog();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EXPECT_EQ(pool.Search(c.text), c.found ? pool.GetPoolStockKey(c.found) : nullptr);
    }
    // Searching takes no use and refreshes nothing.
    for (const std::string& line : TakeLog())
        EXPECT_NE(line.find(": GetAttr(0)"), std::string::npos) << line;
    for (const PoolEntryView& entry : CPoolInspector(pool).Entries())
        EXPECT_EQ(entry.nUseCount, 1) << entry.strSymbol;
}

// A second text that fills its field, with no terminating zero, is read to the field's end
// and no further: the bytes of the next field are not part of it.
TEST_F(PoolRegistryTest, SearchReadsAFullSecondTextWithinItsField) {
    VUZorodir::StockAttr& attr = service.AddSymbol("H").attr;
    std::memset(attr.szText2, 'x', sizeof attr.szText2);
    std::memcpy(&attr.nAttr110, "yyyy", 4);
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("H", false, false));
    const std::string full(sizeof attr.szText2, 'x');
    struct Case {
        std::string text;
        bool found;
    };
    const Case cases[] = {
        {full, true},
        {full + "y", false},
        {full + "yyyy", false},
        {full.substr(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(pool.Search(c.text.c_str()), c.found ? pool.GetPoolStockKey("H") : nullptr);
    }
}

// Splitting: the pieces between commas in text order, empty pieces included, nothing
// trimmed. CheckStockkey shows which texts it registers; AddPoolStockKeys shows the empty
// pieces through its result.
TEST_F(PoolRegistryTest, SplitsListsAtEveryComma) {
    struct Case {
        const char* list;
        std::vector<std::string> registered; // in the order they are bound
        bool allAdded;
    };
    const Case cases[] = {
        {"", {}, true},
        {"A", {"A"}, true},
        {"A,B", {"A", "B"}, true},
        {"A,,B", {"A", "B"}, false},
        {"A,B,", {"A", "B"}, false},
        {",", {}, false},
        {",A", {"A"}, false},
        {"B,A", {"B", "A"}, true},
        {" A,B ", {" A", "B "}, true},
        {"A;B", {"A;B"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.list + "'");
        std::vector<std::string> binds;
        for (const std::string& symbol : c.registered)
            binds.push_back("service: GetStockKey(" + symbol + ")");
        {
            CStockkeyPoolMgr2 pool;
            ASSERT_TRUE(pool.Init(&service));
            StartLog();
            pool.CheckStockkey(c.list, false);
            std::vector<std::string> log = TakeLog();
            log.erase(std::remove_if(log.begin(), log.end(),
                                     [](const std::string& line) {
                                         return line.compare(0, 9, "service: ") != 0;
                                     }),
                      log.end());
            EXPECT_THAT(log, ElementsAreArray(binds));
            for (const std::string& symbol : c.registered)
                EXPECT_EQ(CPoolInspector(pool).UseCountOf(symbol), 1) << symbol;
            EXPECT_EQ(CPoolInspector(pool).Symbols().size(), c.registered.size());
        }
        {
            CStockkeyPoolMgr2 pool;
            ASSERT_TRUE(pool.Init(&service));
            EXPECT_EQ(pool.AddPoolStockKeys(c.list, true), c.allAdded);
            for (const std::string& symbol : c.registered) {
                EXPECT_EQ(CPoolInspector(pool).UseCountOf(symbol), 1) << symbol;
                EXPECT_TRUE(CPoolInspector(pool).KeepOf(symbol)) << symbol;
            }
            EXPECT_EQ(CPoolInspector(pool).Symbols().size(), c.registered.size());
        }
    }
}

TEST_F(PoolRegistryTest, CheckStockkeyAddsOnlySymbolsWithoutEntry) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", true, false));
    ASSERT_TRUE(pool.DelPoolStockKey("A")); // kept with no use: still an entry
    ASSERT_TRUE(pool.AddPoolStockKey("B", false, false));
    pool.CheckStockkey("A,B,C,C", true);
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("A"), 0);
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("B"), 1);
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("C"), 1);
    EXPECT_FALSE(CPoolInspector(pool).KeepOf("C"));
    EXPECT_EQ(Binds(), 3);
}

TEST_F(PoolRegistryTest, CheckStockkeyDoesNothingWithoutService) {
    CStockkeyPoolMgr2 pool;
    StartLog();
    pool.CheckStockkey("A,B", false);
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_THAT(CPoolInspector(pool).Symbols(), IsEmpty());
}

TEST_F(PoolRegistryTest, ClearPoolStockKeyDropsEntriesAndStoreButKeepsQuoteLists) {
    CStockkeyPoolMgr2 pool(4);
    ASSERT_TRUE(pool.Init(&service));
    const unsigned long list = pool.AddQuoteListWithData("A,B", true, false);
    ASSERT_TRUE(pool.AddPoolStockKey("C", true, false));
    ASSERT_TRUE(pool.DelPoolStockKey("C"));
    ASSERT_TRUE(pool.AddPoolStockKey("2330.TW", false, false));
    ASSERT_TRUE(pool.DelPoolStockKey("2330.TW"));
    ASSERT_THAT(CPoolInspector(pool).UnusedIds(), ElementsAre("2330.TW"));

    pool.ClearPoolStockKey();
    EXPECT_THAT(CPoolInspector(pool).Symbols(), IsEmpty());
    EXPECT_THAT(CPoolInspector(pool).Unused(), IsEmpty());
    EXPECT_EQ(service.Outstanding(), 0);
    EXPECT_EQ(pool.GetMaxUnusedPoolSize(), 4);
    EXPECT_EQ(CPoolInspector(pool).Service(), &service);
    EXPECT_THAT(CPoolInspector(pool).QuoteLists(),
                ElementsAre(std::make_pair(list, std::string("A,B"))));

    // The list is still known and ends normally; its symbols have no entries left.
    EXPECT_TRUE(pool.RemoveQuoteListWithData(list));
    EXPECT_THAT(CPoolInspector(pool).QuoteLists(), IsEmpty());
    EXPECT_THAT(CPoolInspector(pool).Symbols(), IsEmpty());
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    EXPECT_EQ(service.Calls(zimem::Op::GetStockKey), 5);
}

TEST_F(PoolRegistryTest, InitWithNullKeepsTheService) {
    CStockkeyPoolMgr2 pool;
    EXPECT_FALSE(pool.Init(nullptr));
    EXPECT_EQ(CPoolInspector(pool).Service(), nullptr);
    EXPECT_FALSE(pool.AddPoolStockKey("A", false, false));
    ASSERT_TRUE(pool.Init(&service));
    EXPECT_FALSE(pool.Init(nullptr));
    EXPECT_EQ(CPoolInspector(pool).Service(), &service);
    EXPECT_TRUE(pool.AddPoolStockKey("A", false, false));
    EXPECT_EQ(service.OutstandingNamed("key A"), 1);
}

TEST_F(PoolRegistryTest, LaterInitBindsOnlyNewStockKeysToTheNewService) {
    zimem::CMemService other;
    other.AddSymbol("B", "Other Beta");
    {
        CStockkeyPoolMgr2 pool;
        ASSERT_TRUE(pool.Init(&service));
        ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
        ASSERT_TRUE(pool.Init(&other));
        ASSERT_TRUE(pool.AddPoolStockKey("B", false, false));
        ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
        EXPECT_EQ(service.OutstandingNamed("key A"), 1);
        EXPECT_EQ(service.OutstandingNamed("key B"), 0);
        EXPECT_EQ(other.OutstandingNamed("key B"), 1);
        EXPECT_EQ(pool.GetPoolStockKey("B")->GetAttrFieldString(2, -1, -1), "Other Beta");
        EXPECT_EQ(service.Calls(zimem::Op::GetStockKey), 1);
    }
    EXPECT_TRUE(other.Balanced()) << other.Report();
}

} // namespace
