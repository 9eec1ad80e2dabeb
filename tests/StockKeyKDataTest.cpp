// K-line references and the per-symbol notifications that reach the K-line objects.
#include <stdexcept>
#include <string>
#include <vector>

#include "stockkey/StockKey2.h"
#include "tests/ServiceTest.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// The calls of one AddRefKData that succeeds, in order: the service's reference is taken first,
// then the object is fetched, then it is prepared by UpdateRT and UpdateHist. A test that adds a
// frequency twice appends the Release of the surplus object itself.
std::vector<std::string> AddCalls(int freq) {
    const std::string f = std::to_string(freq);
    return {"key S1: AddKDataRef(1, " + f + ")", "key S1: GetKData(1, " + f + ")",
            "kdata S1/" + f + ": UpdateRT(1, 0)",
            "kdata S1/" + f + ": UpdateHist(0, 0, -1, -1, 0)"};
}

// Fixture for the K-line tests with the single symbol S1. The tests watch two separate counts: the
// references to a K-line object that are still out, and the service's K-data references for a
// frequency, read through KDataRefs.
class StockKeyKDataTest : public ServiceTest {
protected:
    void SetUp() override { service.AddSymbol("S1", "Alpha", 2); }

    // The service's own count, which the key does not look at. It can go below zero when a
    // reference is removed that was never taken.
    long KDataRefs(int freq) { return service.Symbol("S1").mapKDataRefs[freq]; }

    // S1 bound (not quoted) with frequencies 5 and 1 referenced.
    void Prepare(CStockKey2& key) {
        // 5 is added before 1, so that a walk in ascending frequency, as the logs below expect,
        // cannot be mistaken for one in the order of adding. No quote is requested here, so a test
        // that needs one calls UpdateQuote.
        ASSERT_TRUE(key.Create(&service, "S1", false));
        ASSERT_TRUE(key.AddRefKData(5));
        ASSERT_TRUE(key.AddRefKData(1));
        StartLog();
    }
};

// The answers of an unbound key are not uniform: OnMinDataNotify and RefTAData still give true,
// the others false or null. In no case may a call reach the service.
TEST_F(StockKeyKDataTest, UnboundStockKeyCallsNothing) {
    CStockKey2 key;
    StartLog();
    EXPECT_FALSE(key.AddRefKData(5));
    EXPECT_FALSE(key.RemoveRefKData(5));
    EXPECT_EQ(key.GetKData(5), nullptr);
    EXPECT_TRUE(key.OnMinDataNotify());
    EXPECT_FALSE(key.OnSymbolSunriseNotify());
    EXPECT_FALSE(key.OnSymbolQuoteNotify());
    // Marker values: a refused notification must leave both output arguments as the caller set
    // them.
    int index1 = 11;
    int index2 = 22;
    EXPECT_FALSE(key.OnHistDataChangeNotify(5, 10, 20, 30, 40, 50, 60, index1, index2));
    EXPECT_EQ(index1, 11);
    EXPECT_EQ(index2, 22);
    EXPECT_TRUE(key.RefTAData(0));
    EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(StockKeyKDataTest, AddRefKDataPreparesTheObjectAndKeepsIt) {
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    StartLog();
    EXPECT_TRUE(key.AddRefKData(5));
    EXPECT_THAT(TakeLog(), ElementsAreArray(AddCalls(5)));
    VUZorodir::ISymbolInstantKData* kdata = key.GetKData(5);
    ASSERT_NE(kdata, nullptr);
    // The one reference out on the object is the one the key holds for its map.
    EXPECT_EQ(service.Outstanding(kdata), 1);
    EXPECT_EQ(key.GetKData(7), nullptr);
    EXPECT_EQ(KDataRefs(5), 1);
    // GetKData hands out the map's own pointer: no call, no reference.
    EXPECT_THAT(TakeLog(), IsEmpty());
}

// The map does not count references; the service's K-data references are counted per call.
TEST_F(StockKeyKDataTest, ReferencingTwiceKeepsTheFirstObjectAndOneRemoveEndsIt) {
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    ASSERT_TRUE(key.AddRefKData(5));
    VUZorodir::ISymbolInstantKData* first = key.GetKData(5);
    StartLog();
    EXPECT_TRUE(key.AddRefKData(5));
    // The second AddRefKData runs the whole sequence again, preparation included, before it finds
    // the entry taken. The reference it has just got from GetKData is then surplus and is released
    // at once, while the service's count stays at 2.
    std::vector<std::string> expected = AddCalls(5);
    expected.push_back("kdata S1/5: Release()");
    EXPECT_THAT(TakeLog(), ElementsAreArray(expected));
    EXPECT_EQ(key.GetKData(5), first);
    EXPECT_EQ(service.Outstanding(first), 1);
    EXPECT_EQ(service.OutstandingNamed("kdata S1/5"), 1);
    EXPECT_EQ(KDataRefs(5), 2);

    // One remove empties the entry although there were two adds, and brings the service's count
    // from 2 to 1. The object's only remaining reference goes with it, so `first` must not be used
    // as a live object afterwards.
    EXPECT_TRUE(key.RemoveRefKData(5));
    EXPECT_THAT(TakeLog(), ElementsAre("key S1: RemoveKDataRef(1, 5)", "kdata S1/5: Release()"));
    EXPECT_EQ(key.GetKData(5), nullptr);
    EXPECT_EQ(service.Outstanding(first), 0);

    // Gives false because the entry is gone, yet the service is still told, and that brings its
    // count from 1 to 0. A caller who adds twice therefore has to remove twice, whatever the
    // second result says.
    EXPECT_FALSE(key.RemoveRefKData(5));
    EXPECT_THAT(TakeLog(), ElementsAre("key S1: RemoveKDataRef(1, 5)"));
    EXPECT_EQ(KDataRefs(5), 0);
}

TEST_F(StockKeyKDataTest, RefusalsLeaveTheMapAsItWas) {
    struct Case {
        zimem::Op refused;
        std::vector<std::string> log;
        long refsAfter;
    };
    const Case cases[] = {
        {zimem::Op::AddKDataRef, {"key S1: AddKDataRef(1, 5)"}, 0},
        // The service's reference stays taken when it then gives no object.
        {zimem::Op::GetKData, {"key S1: AddKDataRef(1, 5)", "key S1: GetKData(1, 5)"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(zimem::OpName(c.refused));
        CStockKey2 key;
        ASSERT_TRUE(key.Create(&service, "S1", false));
        // The refusal holds for one call. That is why the second case gets past AddKDataRef, which
        // the first case had refused.
        service.Refuse(c.refused);
        StartLog();
        EXPECT_FALSE(key.AddRefKData(5));
        EXPECT_THAT(TakeLog(), ElementsAreArray(c.log));
        EXPECT_EQ(key.GetKData(5), nullptr);
        EXPECT_EQ(KDataRefs(5), c.refsAfter);
        // RemoveRefKData drops the service's reference before it finds no entry.
        EXPECT_FALSE(key.RemoveRefKData(5));
        EXPECT_THAT(TakeLog(), ElementsAre("key S1: RemoveKDataRef(1, 5)"));
        // RemoveKDataRef is sent without a look at the map, so the count drops in both cases: from
        // 0 to -1 where nothing had been taken, and from 1 to 0 where the reference was left over
        // from the refused GetKData.
        EXPECT_EQ(KDataRefs(5), c.refsAfter - 1);
        // The service is shared by all cases, so the counts are cleared before the next one
        // compares them.
        service.Symbol("S1").mapKDataRefs.clear();
    }
}

// The result is true only when there was an entry and the service accepted the removal. The four
// cases are all combinations of the two, and RemoveKDataRef is called in each.
TEST_F(StockKeyKDataTest, RemoveRefKDataIsTrueOnlyForAnEntryTheServiceLetGo) {
    struct Case {
        const char* name;
        bool referenced;
        bool refuse;
        bool expected;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"never referenced, accepted", false, false, false, {"key S1: RemoveKDataRef(1, 9)"}},
        {"never referenced, refused", false, true, false, {"key S1: RemoveKDataRef(1, 9)"}},
        {"referenced, accepted",
         true,
         false,
         true,
         {"key S1: RemoveKDataRef(1, 9)", "kdata S1/9: Release()"}},
        // A refused RemoveKDataRef keeps the entry and its object.
        {"referenced, refused", true, true, false, {"key S1: RemoveKDataRef(1, 9)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStockKey2 key;
        ASSERT_TRUE(key.Create(&service, "S1", false));
        if (c.referenced) {
            ASSERT_TRUE(key.AddRefKData(9));
        }
        if (c.refuse)
            service.Refuse(zimem::Op::RemoveKDataRef);
        StartLog();
        EXPECT_EQ(key.RemoveRefKData(9), c.expected);
        EXPECT_THAT(TakeLog(), ElementsAreArray(c.log));
        // An entry survives only if it existed and its removal was refused. The object's reference
        // must agree with the map: one is still out exactly when GetKData still finds the object.
        const bool stillReferenced = c.referenced && c.refuse;
        EXPECT_EQ(key.GetKData(9) != nullptr, stillReferenced);
        EXPECT_EQ(service.OutstandingNamed("kdata S1/9"), stillReferenced ? 1 : 0);
        service.Symbol("S1").mapKDataRefs.clear();
    }
}

TEST_F(StockKeyKDataTest, HistoryChangeTellsOnlyItsFrequencyAndWritesBothIndexes) {
    // Positions known to the service for frequency 5: 20 is at index 7 and 30 at index 9.
    // Frequency 1 gets none.
    service.Symbol("S1").mapKData[5].mapIndex[20] = 7;
    service.Symbol("S1").mapKData[5].mapIndex[30] = 9;
    CStockKey2 key;
    Prepare(key);
    int index1 = 0;
    int index2 = 0;
    // The numbers are all different so that the log shows where each goes. UpdateHist gets 10, 20,
    // 40, 50 and 60 but not the 30. After the update, 20 is looked up for index1 and 30 for
    // index2, so the indexes are those of the updated data.
    EXPECT_TRUE(key.OnHistDataChangeNotify(5, 10, 20, 30, 40, 50, 60, index1, index2));
    EXPECT_THAT(TakeLog(),
                ElementsAre("kdata S1/5: UpdateHist(10, 20, 40, 50, 60)",
                            "kdata S1/5: FindIndex(20, -1)", "kdata S1/5: FindIndex(30, -1)"));
    EXPECT_EQ(index1, 7);
    EXPECT_EQ(index2, 9);

    // Positions the service does not know come back as it gives them.
    EXPECT_TRUE(key.OnHistDataChangeNotify(1, 1, 2, 3, 4, 5, 6, index1, index2));
    EXPECT_THAT(TakeLog(),
                ElementsAre("kdata S1/1: UpdateHist(1, 2, 4, 5, 6)", "kdata S1/1: FindIndex(2, -1)",
                            "kdata S1/1: FindIndex(3, -1)"));
    // The earlier 7 and 9 are overwritten with -1. The call itself still counts as handled and
    // gives true, so a caller must check the indexes too.
    EXPECT_EQ(index1, -1);
    EXPECT_EQ(index2, -1);
}

TEST_F(StockKeyKDataTest, HistoryChangeForAnUnreferencedFrequencyIsIgnored) {
    CStockKey2 key;
    Prepare(key);
    int index1 = 11;
    int index2 = 22;
    // Frequency 7 has no entry, so the call ends before any object is touched, and the entries for
    // 1 and 5 hear nothing.
    EXPECT_FALSE(key.OnHistDataChangeNotify(7, 10, 20, 30, 40, 50, 60, index1, index2));
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_EQ(index1, 11);
    EXPECT_EQ(index2, 22);
}

// The objects come first and have no say in the result, which is that of the quote refresh alone.
// A refused quote therefore gives false although both objects have already been told.
TEST_F(StockKeyKDataTest, SunriseTellsEveryObjectThenRefreshesTheQuote) {
    struct Case {
        const char* name;
        bool quoted;
        bool refuse;
        bool expected;
        std::vector<std::string> refresh;
    };
    const Case cases[] = {
        {"quote bound", true, false, true, {"quote S1: Update(1)"}},
        {"quote bound, update refused", true, true, false, {"quote S1: Update(1)"}},
        {"quote bound on the way",
         false,
         false,
         true,
         {"key S1: RequestQuote()", "key S1: GetQuote()", "quote S1: Update(1)"}},
        {"quote request refused", false, true, false, {"key S1: RequestQuote()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStockKey2 key;
        Prepare(key);
        // Gets the quote beforehand and empties the log, so that only the calls of the
        // notification itself are compared.
        if (c.quoted) {
            ASSERT_TRUE(key.UpdateQuote());
            TakeLog();
        }
        // Refuses the first quote call on the path taken: Update when the quote is already there,
        // RequestQuote when it still has to be fetched.
        if (c.refuse)
            service.Refuse(c.quoted ? zimem::Op::Update : zimem::Op::RequestQuote);
        EXPECT_EQ(key.OnSymbolSunriseNotify(), c.expected);
        std::vector<std::string> expected = {"kdata S1/1: OnSunrise()", "kdata S1/5: OnSunrise()"};
        expected.insert(expected.end(), c.refresh.begin(), c.refresh.end());
        EXPECT_THAT(TakeLog(), ElementsAreArray(expected));
    }
}

TEST_F(StockKeyKDataTest, QuoteNotifyRefreshesTheQuoteOnly) {
    CStockKey2 key;
    Prepare(key);
    // The first notification has to fetch the quote with RequestQuote and GetQuote before it can
    // update it. The second finds it in place and only updates.
    EXPECT_TRUE(key.OnSymbolQuoteNotify());
    EXPECT_TRUE(key.OnSymbolQuoteNotify());
    EXPECT_THAT(TakeLog(), ElementsAre("key S1: RequestQuote()", "key S1: GetQuote()",
                                       "quote S1: Update(1)", "quote S1: Update(1)"));
    service.Refuse(zimem::Op::Update);
    // A refused update gives false and does not make the key request the quote again.
    EXPECT_FALSE(key.OnSymbolQuoteNotify());
    EXPECT_THAT(TakeLog(), ElementsAre("quote S1: Update(1)"));
}

TEST_F(StockKeyKDataTest, MinuteDataTellsEveryObjectWithoutTheQuote) {
    CStockKey2 key;
    Prepare(key);
    EXPECT_TRUE(key.OnMinDataNotify());
    EXPECT_THAT(TakeLog(), ElementsAre("kdata S1/1: OnMinData()", "kdata S1/5: OnMinData()"));
    // The service's own counters confirm the log: each object was told once.
    EXPECT_EQ(service.Symbol("S1").mapKData[1].nMinData, 1);
    EXPECT_EQ(service.Symbol("S1").mapKData[5].nMinData, 1);
}

TEST_F(StockKeyKDataTest, WalksOverAnEmptyMapCallNothing) {
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    // A tick subscription without any K-line one, so that the tick record below passes through the
    // key while the K-line map is empty.
    ASSERT_TRUE(key.RefTickID(1));
    StartLog();
    EXPECT_TRUE(key.OnMinDataNotify());
    EXPECT_TRUE(key.OnSymbolSunriseNotify());
    // Tick id 1 reaches the K-line objects, of which there are none.
    VUZorodir::RTDataArgs record = {1, 10, 11};
    std::vector<VUZorodir::RTDataArgs*> applied;
    // The record's 10 and 11 reach the tick object through Update, and the empty K-line map does
    // not turn the result into false.
    EXPECT_TRUE(key.OnSymbolTickListNotify(&record, applied));
    EXPECT_THAT(TakeLog(), ElementsAre("key S1: RequestQuote()", "key S1: GetQuote()",
                                       "quote S1: Update(1)", "tick S1/1: Update(10, 11)"));
}

TEST_F(StockKeyKDataTest, RefTADataIsAlwaysTrueAndCallsNothing) {
    CStockKey2 key;
    Prepare(key);
    // Includes both ends of int. The lowest is written as a subtraction because 2147483648 does
    // not fit an int, so its negated form would not be one either.
    for (int value : {0, 1, -1, 2147483647, -2147483647 - 1}) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(key.RefTAData(value));
    }
    EXPECT_THAT(TakeLog(), IsEmpty());
}

// Release gives back each K-line object with the service's K-data reference, in ascending
// frequency; a K-data reference that only the service holds (after a refused GetKData) is
// not the stock key's to give back.
TEST_F(StockKeyKDataTest, ReleaseGivesBackEachObjectWithItsReference) {
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    for (int freq : {100, 1, 30})
        ASSERT_TRUE(key.AddRefKData(freq));
    // Refused after the three successful adds, so that frequency 60 has a reference at the service
    // but no entry in the key.
    service.Refuse(zimem::Op::GetKData);
    ASSERT_FALSE(key.AddRefKData(60));
    StartLog();
    key.Release();
    // For each entry the object is released before its K-data reference is removed. The key's own
    // Release comes last, since every RemoveKDataRef is still a call on that key.
    EXPECT_THAT(TakeLog(), ElementsAre("kdata S1/1: Release()", "key S1: RemoveKDataRef(1, 1)",
                                       "kdata S1/30: Release()", "key S1: RemoveKDataRef(1, 30)",
                                       "kdata S1/100: Release()", "key S1: RemoveKDataRef(1, 100)",
                                       "key S1: Release()"));
    for (int freq : {1, 30, 100}) {
        SCOPED_TRACE(freq);
        EXPECT_EQ(KDataRefs(freq), 0);
    }
    EXPECT_EQ(KDataRefs(60), 1);
    // After Release the key behaves like an unbound one: no object is found, and OnMinDataNotify
    // gives true without calling anything.
    EXPECT_EQ(key.GetKData(1), nullptr);
    EXPECT_TRUE(key.OnMinDataNotify());
    EXPECT_THAT(TakeLog(), IsEmpty());
}

} // namespace

namespace {

// The service's new K-line object throws as it is prepared: the exception reaches the
// caller, no entry is made, and both the object and the K-data reference go back.
TEST_F(StockKeyKDataTest, AnObjectThatThrowsAsItIsPreparedIsGivenBackWithItsReference) {
    // UpdateRT and UpdateHist are the two steps of the preparation, so the throw comes once before
    // either has finished and once between them. The second turn's zero counts also need the first
    // turn's key to have given back its object and reference on leaving scope.
    for (zimem::Op op : {zimem::Op::UpdateRT, zimem::Op::UpdateHist}) {
        SCOPED_TRACE(zimem::OpName(op));
        CStockKey2 key;
        ASSERT_TRUE(key.Create(&service, "S1", false));
        service.CallBack(op, [] { throw std::runtime_error("the service's own failure"); });
        // At this point the reference has been taken and the object fetched, but there is no entry
        // yet. Clean-up that went through the map alone would miss both.
        EXPECT_THROW(key.AddRefKData(5), std::runtime_error);
        EXPECT_EQ(key.GetKData(5), nullptr);
        EXPECT_EQ(service.OutstandingNamed("kdata S1/5"), 0);
        EXPECT_EQ(KDataRefs(5), 0);
        EXPECT_TRUE(service.Faults().empty()) << service.Report();
        // Nothing was kept: the next reference is made anew.
        EXPECT_TRUE(key.AddRefKData(5));
        // The callback threw only once, so the same key can add the frequency again. One reference
        // out shows that nothing of the failed try is left beside the new object.
        EXPECT_EQ(service.OutstandingNamed("kdata S1/5"), 1);
    }
}

} // namespace
