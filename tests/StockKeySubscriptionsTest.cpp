// A stock key's subscriptions: tick series by tick id (RefTickID, UnrefTickID) and K-line
// data by frequency (AddRefKData, RemoveRefKData). One protocol runs both, so its cases run
// once for each kind, from the kind's table row; the tick getters and notifications, and the
// K-line objects' notifications, follow as cases of their own kind.
#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "stockkey/StockKey2.h"
#include "tests/ServiceTest.h"
#include "tests/Show.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using VUZorodir::RTDataArgs;
using zimem::Op;

namespace {

// A call log line for symbol S1, with `id` put in for the "%d".
std::string Line(const char* pattern, int id) {
    std::string line = pattern;
    return line.replace(line.find("%d"), 2, std::to_string(id));
}

const std::int32_t kTickMark = 4321;

// One kind of subscription as the shared cases see it: its two members, the calls a
// subscription makes as the call log writes them (each with the service operation, which a
// case can refuse or make throw), and the answers in which the kinds differ.
struct SubscriptionKind {
    const char* name;
    bool (CStockKey2::*subscribe)(int id);
    // The same subscription, telling what it left.
    ziDadazAru2::SeriesRef (CStockKey2::*tell)(int id);
    bool (CStockKey2::*unsubscribe)(int id);
    // A successful subscription's calls, in order: the reference, the object, the object's
    // own first calls.
    std::vector<Op> takeOps;
    std::vector<const char*> takeCalls;
    Op giveBackOp;
    const char* giveBackCall;
    const char* object;
    std::map<int, long> zimem::MemSymbol::*refs; // the service's count of references
    // What unsubscribe answers when the service let go of a reference but the stock key
    // held no object for the id.
    bool trueWithoutObject;
    // Whether Release gives the service's reference back with each object.
    bool releaseGivesBack;
    // Whether the stock key holds an object for `id`, read through the kind's getter.
    bool (*held)(CStockKey2& key, zimem::CMemService& service, int id);
    // The kind's notification to every object held (ticks: a record of tick id 1; K-line
    // data: minute data), and what it answers when none is held.
    bool (*notifyAll)(CStockKey2& key);
    bool answerWithNone;
};

const SubscriptionKind kTicks = {
    "Ticks",
    &CStockKey2::RefTickID,
    &CStockKey2::SubscribeTickID,
    &CStockKey2::UnrefTickID,
    {Op::AddTickRef, Op::GetTick},
    {"key S1: AddTickRef(%d)", "key S1: GetTick(%d)"},
    Op::RemoveTickRef,
    "key S1: RemoveTickRef(%d)",
    "tick S1/%d",
    &zimem::MemSymbol::mapTickRefs,
    true,
    false,
    [](CStockKey2& key, zimem::CMemService& service, int id) {
        service.SetTickField("S1", id, 0, 0, kTickMark);
        return key.GetTickField(id, 0, 0) == kTickMark;
    },
    [](CStockKey2& key) {
        RTDataArgs record = {1, 10, 11};
        std::vector<RTDataArgs*> applied;
        return key.OnSymbolTickListNotify(&record, applied);
    },
    false,
};

const SubscriptionKind kKData = {
    "KData",
    &CStockKey2::AddRefKData,
    &CStockKey2::SubscribeKData,
    &CStockKey2::RemoveRefKData,
    {Op::AddKDataRef, Op::GetKData, Op::UpdateRT, Op::UpdateHist},
    {"key S1: AddKDataRef(1, %d)", "key S1: GetKData(1, %d)", "kdata S1/%d: UpdateRT(1, 0)",
     "kdata S1/%d: UpdateHist(0, 0, -1, -1, 0)"},
    Op::RemoveKDataRef,
    "key S1: RemoveKDataRef(1, %d)",
    "kdata S1/%d",
    &zimem::MemSymbol::mapKDataRefs,
    false,
    true,
    [](CStockKey2& key, zimem::CMemService&, int id) { return key.GetKData(id) != nullptr; },
    [](CStockKey2& key) { return key.OnMinDataNotify(); },
    true,
};

// For a failure message: the kind's name rather than its bytes.
void PrintTo(const SubscriptionKind& kind, std::ostream* out) {
    *out << kind.name;
}

class StockKeySubscriptionsTest : public ServiceTest,
                                  public ::testing::WithParamInterface<SubscriptionKind> {
protected:
    void SetUp() override { service.AddSymbol("S1", "Alpha", 2); }

    bool Subscribe(CStockKey2& key, int id) { return (key.*GetParam().subscribe)(id); }
    ziDadazAru2::SeriesRef Tell(CStockKey2& key, int id) { return (key.*GetParam().tell)(id); }
    bool Unsubscribe(CStockKey2& key, int id) { return (key.*GetParam().unsubscribe)(id); }
    long& Refs(int id) { return (service.Symbol("S1").*GetParam().refs)[id]; }
    void ForgetRefs() { (service.Symbol("S1").*GetParam().refs).clear(); }
    std::string Object(int id) { return Line(GetParam().object, id); }
    std::string GiveBack(int id) { return Line(GetParam().giveBackCall, id); }
    std::string Release(int id) { return Object(id) + ": Release()"; }
    // The first `count` calls of a subscription of `id`.
    std::vector<std::string> TakeCalls(int id, std::size_t count) {
        std::vector<std::string> calls;
        for (std::size_t i = 0; i < count; ++i)
            calls.push_back(Line(GetParam().takeCalls.at(i), id));
        return calls;
    }
    std::vector<std::string> TakeCalls(int id) {
        return TakeCalls(id, GetParam().takeCalls.size());
    }
    // Reads with the call log paused, so that the probe's own calls are not compared.
    bool Held(CStockKey2& key, int id) {
        const bool logging = service.LogEnabled();
        service.EnableLog(false);
        const bool held = GetParam().held(key, service, id);
        service.EnableLog(logging);
        return held;
    }
};

TEST_P(StockKeySubscriptionsTest, UnboundStockKeyRefusesWithoutACall) {
    CStockKey2 key;
    StartLog();
    EXPECT_FALSE(Subscribe(key, 5));
    EXPECT_FALSE(Unsubscribe(key, 5));
    EXPECT_FALSE(Held(key, 5));
    EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_P(StockKeySubscriptionsTest, SubscribeTakesTheReferenceThenTheObject) {
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    StartLog();
    EXPECT_TRUE(Subscribe(key, 5));
    EXPECT_THAT(TakeLog(), ElementsAreArray(TakeCalls(5)));
    EXPECT_EQ(Refs(5), 1);
    EXPECT_EQ(service.OutstandingNamed(Object(5)), 1);
    EXPECT_TRUE(Held(key, 5));
    EXPECT_FALSE(Held(key, 7));
}

// The table does not count subscriptions; the service's references are counted per call.
TEST_P(StockKeySubscriptionsTest, SubscribingTwiceKeepsOneObjectAndOneUnsubscribeEndsIt) {
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    StartLog();
    EXPECT_TRUE(Subscribe(key, 5));
    EXPECT_TRUE(Subscribe(key, 5));
    std::vector<std::string> expected = TakeCalls(5);
    for (const std::string& call : TakeCalls(5))
        expected.push_back(call);
    expected.push_back(Release(5)); // the second object: the table keeps the first
    EXPECT_THAT(TakeLog(), ElementsAreArray(expected));
    EXPECT_EQ(Refs(5), 2);
    EXPECT_EQ(service.OutstandingNamed(Object(5)), 1);
    EXPECT_TRUE(Held(key, 5));

    EXPECT_TRUE(Unsubscribe(key, 5));
    EXPECT_THAT(TakeLog(), ElementsAre(GiveBack(5), Release(5)));
    EXPECT_EQ(service.OutstandingNamed(Object(5)), 0);
    // Read with the log on: a getter for an id given back calls nothing.
    EXPECT_FALSE(GetParam().held(key, service, 5));
    EXPECT_THAT(TakeLog(), IsEmpty());

    EXPECT_EQ(Unsubscribe(key, 5), GetParam().trueWithoutObject);
    EXPECT_THAT(TakeLog(), ElementsAre(GiveBack(5)));
    EXPECT_EQ(Refs(5), 0);
}

TEST_P(StockKeySubscriptionsTest, RefusalsLeaveTheTableAsItWas) {
    struct Case {
        std::size_t refused; // index into the kind's takeOps
        long refsAfter;
    };
    const Case cases[] = {
        {0, 0},
        // The service's reference stays taken when it then gives no object.
        {1, 1},
    };
    for (const Case& c : cases) {
        const Op refused = GetParam().takeOps[c.refused];
        SCOPED_TRACE(zimem::OpName(refused));
        CStockKey2 key;
        ASSERT_TRUE(key.Create(&service, "S1", false));
        service.Refuse(refused);
        StartLog();
        EXPECT_FALSE(Subscribe(key, 5));
        EXPECT_THAT(TakeLog(), ElementsAreArray(TakeCalls(5, c.refused + 1)));
        EXPECT_EQ(Refs(5), c.refsAfter);
        EXPECT_EQ(service.OutstandingNamed(Object(5)), 0);
        EXPECT_FALSE(Held(key, 5));
        // Unsubscribe gives a service reference back whether or not the id has an entry.
        EXPECT_EQ(Unsubscribe(key, 5), GetParam().trueWithoutObject);
        EXPECT_THAT(TakeLog(), ElementsAre(GiveBack(5)));
        EXPECT_EQ(Refs(5), c.refsAfter - 1);
        ForgetRefs();
    }
}

// The telling form makes the calls of the plain one and tells which outcome it left: only
// kReferenceOnly leaves a reference without an object, for the host to give back.
TEST_P(StockKeySubscriptionsTest, TheTellingFormSaysWhatTheSubscriptionLeft) {
    using ziDadazAru2::SeriesRef;
    struct Case {
        const char* name;
        bool bound;
        int refused; // index into the kind's takeOps, or -1
        SeriesRef result;
        long refsTaken;
    };
    const Case cases[] = {
        {"subscribed", true, -1, SeriesRef::kSubscribed, 1},
        {"reference refused", true, 0, SeriesRef::kRefused, 0},
        {"no object", true, 1, SeriesRef::kReferenceOnly, 1},
        {"unbound", false, -1, SeriesRef::kRefused, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> calls[2];
        for (int telling = 0; telling < 2; ++telling) {
            CStockKey2 key;
            if (c.bound) {
                ASSERT_TRUE(key.Create(&service, "S1", false));
            }
            if (c.refused >= 0)
                service.Refuse(GetParam().takeOps[static_cast<std::size_t>(c.refused)]);
            const long refsBefore = Refs(5);
            StartLog();
            if (telling)
                EXPECT_EQ(Tell(key, 5), c.result);
            else
                EXPECT_EQ(Subscribe(key, 5), c.result == SeriesRef::kSubscribed);
            calls[telling] = TakeLog();
            EXPECT_EQ(Refs(5) - refsBefore, c.refsTaken);
            EXPECT_EQ(Held(key, 5), c.result == SeriesRef::kSubscribed);
            if (c.refsTaken)
                Unsubscribe(key, 5);
            EXPECT_EQ(Refs(5), refsBefore);
        }
        EXPECT_EQ(calls[0], calls[1]);
    }
}

// A reference that comes without its object joins a series subscribed already: giving it
// back alone would end that series, so it is told as subscribed (the plain form says false).
TEST_P(StockKeySubscriptionsTest, AReferenceWithoutItsObjectJoinsASubscribedSeries) {
    using ziDadazAru2::SeriesRef;
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    ASSERT_TRUE(Subscribe(key, 5));
    service.Refuse(GetParam().takeOps[1]);
    EXPECT_EQ(Tell(key, 5), SeriesRef::kSubscribed);
    service.Refuse(GetParam().takeOps[1]);
    EXPECT_FALSE(Subscribe(key, 5));
    EXPECT_EQ(Refs(5), 3);
    EXPECT_TRUE(Held(key, 5));
    for (int i = 0; i < 3; ++i)
        Unsubscribe(key, 5);
    EXPECT_EQ(Refs(5), 0);
}

TEST_P(StockKeySubscriptionsTest, UnsubscribeAnswersWhatTheServiceSaid) {
    struct Case {
        const char* name;
        bool subscribed;
        bool refuse;
        bool expected;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"never subscribed, accepted", false, false, GetParam().trueWithoutObject, {GiveBack(7)}},
        {"never subscribed, refused", false, true, false, {GiveBack(7)}},
        {"subscribed, accepted", true, false, true, {GiveBack(7), Release(7)}},
        // A refused give-back keeps the subscription and its object.
        {"subscribed, refused", true, true, false, {GiveBack(7)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStockKey2 key;
        ASSERT_TRUE(key.Create(&service, "S1", false));
        if (c.subscribed) {
            ASSERT_TRUE(Subscribe(key, 7));
        }
        if (c.refuse)
            service.Refuse(GetParam().giveBackOp);
        StartLog();
        EXPECT_EQ(Unsubscribe(key, 7), c.expected);
        EXPECT_THAT(TakeLog(), ElementsAreArray(c.log));
        const bool stillSubscribed = c.subscribed && c.refuse;
        EXPECT_EQ(Held(key, 7), stillSubscribed);
        EXPECT_EQ(service.OutstandingNamed(Object(7)), stillSubscribed ? 1 : 0);
        ForgetRefs();
    }
}

// A call of the subscription throws: the exception reaches the caller, no entry is made, and
// what the service had accepted goes back first, the object once got, then the reference.
// The service logs a call after its callback, so the throwing call is not in the log.
TEST_P(StockKeySubscriptionsTest, AThrowingCallGivesBackWhatTheServiceAccepted) {
    const std::size_t getIndex = 1;
    for (std::size_t throwing = 0; throwing < GetParam().takeOps.size(); ++throwing) {
        SCOPED_TRACE(zimem::OpName(GetParam().takeOps[throwing]));
        ForgetRefs(); // what the last round's stock key left the service holding
        CStockKey2 key;
        ASSERT_TRUE(key.Create(&service, "S1", false));
        service.CallBack(GetParam().takeOps[throwing],
                         [] { throw std::runtime_error("the service's own failure"); });
        StartLog();
        EXPECT_THROW(Subscribe(key, 5), std::runtime_error);
        std::vector<std::string> expected = TakeCalls(5, throwing);
        if (throwing > getIndex)
            expected.push_back(Release(5));
        if (throwing > 0)
            expected.push_back(GiveBack(5));
        EXPECT_THAT(TakeLog(), ElementsAreArray(expected));
        EXPECT_FALSE(Held(key, 5));
        EXPECT_EQ(service.OutstandingNamed(Object(5)), 0);
        EXPECT_EQ(Refs(5), 0);
        EXPECT_TRUE(service.Faults().empty()) << service.Report();
        // Nothing was kept: the next subscription is made anew.
        EXPECT_TRUE(Subscribe(key, 5));
        EXPECT_EQ(service.OutstandingNamed(Object(5)), 1);
    }
}

// Release gives the objects back in ascending id, each with the service's reference where
// the kind's release gives that back; a reference that only the service holds (after a
// refused object) is not the stock key's to give back.
TEST_P(StockKeySubscriptionsTest, ReleaseGivesBackEachObjectInAscendingId) {
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    for (int id : {100, 1, 30})
        ASSERT_TRUE(Subscribe(key, id));
    service.Refuse(GetParam().takeOps[1]);
    ASSERT_FALSE(Subscribe(key, 60));
    StartLog();
    key.Release();
    std::vector<std::string> expected;
    for (int id : {1, 30, 100}) {
        expected.push_back(Release(id));
        if (GetParam().releaseGivesBack)
            expected.push_back(GiveBack(id));
    }
    expected.push_back("key S1: Release()");
    EXPECT_THAT(TakeLog(), ElementsAreArray(expected));
    for (int id : {1, 30, 100}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Refs(id), GetParam().releaseGivesBack ? 0 : 1);
        EXPECT_FALSE(Held(key, id));
    }
    EXPECT_EQ(Refs(60), 1);
    EXPECT_FALSE(Subscribe(key, 5));
    EXPECT_EQ(GetParam().notifyAll(key), GetParam().answerWithNone);
    EXPECT_THAT(TakeLog(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, StockKeySubscriptionsTest, ::testing::Values(kTicks, kKData),
                         [](const ::testing::TestParamInfo<SubscriptionKind>& row) {
                             return std::string(row.param.name);
                         });

// --- Tick getters and notifications ---

class StockKeyTicksTest : public ServiceTest {
protected:
    void SetUp() override { service.AddSymbol("S1", "Alpha", 2); }
};

TEST_F(StockKeyTicksTest, UnboundStockKeyAnswersUnsubscribed) {
    CStockKey2 key;
    StartLog();
    EXPECT_EQ(key.GetTickField(5, 0, 0), 0);
    EXPECT_EQ(key.GetTickPriceField(5, 0, 0), ziDadazAru2::kMissingValue);
    EXPECT_EQ(key.GetTickVolumeField(5, 0, 0), ziDadazAru2::kMissingVolume);
    EXPECT_EQ(key.GetTickSize(5), 0);
    EXPECT_EQ(key.GetTickFieldString(&format, 5, 0, 0, 0, 0), "0");
    EXPECT_EQ(key.GetTickPriceFieldString(&format, 5, 0, 0, 0, 0), "--");
    EXPECT_EQ(key.GetTickVolumeFieldString(&format, 5, 0, 0, 3, 4), "-2147483648");
    EXPECT_THAT(TakeLog(), ElementsAre("format: FormatVolume(-2147483648.0, 3, 4)"));
}

// The tick getters over one tick value, and over a tick id that is not subscribed (the
// "absent" column). The text getters share one argument list; format1 and format2 reach
// only FormatVolume.
TEST_F(StockKeyTicksTest, GettersGiveTheValueOrTheirMissingValue) {
    using Read = std::function<std::string(CStockKey2&, int tickId)>;
    struct Getter {
        const char* name;
        Read read;
        const char* zero;
        const char* negative;
        const char* positive;
        const char* absent;
    };
    VUZorodir::IFormatHelper* helper = &format;
    const Getter getters[] = {
        {"GetTickField", [](CStockKey2& k, int t) { return Show(k.GetTickField(t, 2, 3)); }, "0",
         "-7", "1234", "0"},
        {"GetTickPriceField",
         [](CStockKey2& k, int t) { return Show(k.GetTickPriceField(t, 2, 3)); }, "-2147483648",
         "-2147483648", "1234", "-2147483648"},
        {"GetTickVolumeField",
         [](CStockKey2& k, int t) { return Show(k.GetTickVolumeField(t, 2, 3)); }, "0.0", "-7.0",
         "1234.0", "-2147483648.0"},
        {"GetTickFieldString",
         [helper](CStockKey2& k, int t) {
             return Show(k.GetTickFieldString(helper, t, 2, 3, 8, 9));
         },
         "'0'", "'-7'", "'1234'", "'0'"},
        {"GetTickPriceFieldString",
         [helper](CStockKey2& k, int t) {
             return Show(k.GetTickPriceFieldString(helper, t, 2, 3, 8, 9));
         },
         "'--'", "'--'", "'12.34'", "'--'"},
        {"GetTickVolumeFieldString",
         [helper](CStockKey2& k, int t) {
             return Show(k.GetTickVolumeFieldString(helper, t, 2, 3, 8, 9));
         },
         "'0'", "'-7'", "'1234'", "'-2147483648'"},
        {"null helper: GetTickFieldString",
         [](CStockKey2& k, int t) { return Show(k.GetTickFieldString(nullptr, t, 2, 3, 8, 9)); },
         "''", "''", "''", "''"},
        {"null helper: GetTickPriceFieldString",
         [](CStockKey2& k, int t) {
             return Show(k.GetTickPriceFieldString(nullptr, t, 2, 3, 8, 9));
         },
         "''", "''", "''", "''"},
        {"null helper: GetTickVolumeFieldString",
         [](CStockKey2& k, int t) {
             return Show(k.GetTickVolumeFieldString(nullptr, t, 2, 3, 8, 9));
         },
         "''", "''", "''", "''"},
    };
    struct Value {
        const char* name;
        std::int32_t value;
        const char* Getter::*expected;
        int tickId;
    };
    const Value values[] = {{"zero", 0, &Getter::zero, 5},
                            {"negative", -7, &Getter::negative, 5},
                            {"positive", 1234, &Getter::positive, 5},
                            {"not subscribed", 1234, &Getter::absent, 6}};
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    ASSERT_TRUE(key.RefTickID(5));
    for (const Value& value : values) {
        service.SetTickField("S1", 5, 2, 3, value.value);
        service.SetTickField("S1", 6, 2, 3, value.value);
        for (const Getter& getter : getters) {
            SCOPED_TRACE(std::string(getter.name) + ", " + value.name);
            EXPECT_EQ(getter.read(key, value.tickId), getter.*value.expected);
        }
    }
}

TEST_F(StockKeyTicksTest, SelectorsAndFormatsReachTheServiceInOrder) {
    service.SetTickField("S1", 5, 2, 3, 6000);
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    ASSERT_TRUE(key.RefTickID(5));
    StartLog();
    EXPECT_EQ(key.GetTickPriceFieldString(&format, 5, 2, 3, 8, 9), "60.00");
    EXPECT_EQ(key.GetTickVolumeFieldString(&format, 5, 2, 3, 8, 9), "6000");
    EXPECT_EQ(key.GetTickFieldString(&format, 5, 2, 3, 8, 9), "6000");
    EXPECT_THAT(TakeLog(),
                ElementsAre("tick S1/5: GetField(2, 3)", "key S1: GetAttr(0)",
                            "format: FindSpread(6000)", "format: FormatPrice(6000, 10, 2, 5)",
                            "tick S1/5: GetField(2, 3)", "format: FormatVolume(6000.0, 8, 9)",
                            "tick S1/5: GetField(2, 3)"));

    // No attributes: the price cannot be shown, and the helper is not asked.
    service.Symbol("S1").bHasAttr = false;
    EXPECT_EQ(key.GetTickPriceFieldString(&format, 5, 2, 3, 8, 9), "--");
    EXPECT_THAT(TakeLog(), ElementsAre("tick S1/5: GetField(2, 3)", "key S1: GetAttr(0)"));

    // A price that cannot be shown asks nothing more than the tick object.
    service.SetTickField("S1", 5, 2, 3, 0);
    EXPECT_EQ(key.GetTickPriceFieldString(&format, 5, 2, 3, 8, 9), "--");
    EXPECT_THAT(TakeLog(), ElementsAre("tick S1/5: GetField(2, 3)"));
}

TEST_F(StockKeyTicksTest, TickSizeComesFromTheSubscribedObject) {
    service.Symbol("S1").mapTicks[5].nSize = 42;
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    ASSERT_TRUE(key.RefTickID(5));
    StartLog();
    EXPECT_EQ(key.GetTickSize(5), 42);
    EXPECT_EQ(key.GetTickSize(6), 0);
    EXPECT_THAT(TakeLog(), ElementsAre("tick S1/5: GetTickSize()"));
}

class StockKeyTickNotifyTest : public StockKeyTicksTest {
protected:
    // S1 quoted, ticks 1 and 3 subscribed, frequencies 7 and 5 referenced.
    void Prepare(CStockKey2& key) {
        ASSERT_TRUE(key.Create(&service, "S1", false));
        ASSERT_TRUE(key.UpdateQuote());
        ASSERT_TRUE(key.RefTickID(3));
        ASSERT_TRUE(key.RefTickID(1));
        ASSERT_TRUE(key.AddRefKData(7));
        ASSERT_TRUE(key.AddRefKData(5));
        StartLog();
    }
};

TEST_F(StockKeyTickNotifyTest, AppliesSubscribedRecordsFeedsTickOneToKLinesThenQuotes) {
    CStockKey2 key;
    Prepare(key);
    RTDataArgs records[] = {{1, 10, 11}, {2, 20, 21}, {3, 30, 31}, {1, 40, 41}};
    std::vector<RTDataArgs*> applied;
    EXPECT_TRUE(key.OnSymbolTickNotify(records, 4, applied));
    EXPECT_THAT(TakeLog(), ElementsAre("tick S1/1: Update(10, 11)", "kdata S1/5: UpdateRT(10, 11)",
                                       "kdata S1/7: UpdateRT(10, 11)", "tick S1/3: Update(30, 31)",
                                       "tick S1/1: Update(40, 41)", "kdata S1/5: UpdateRT(40, 41)",
                                       "kdata S1/7: UpdateRT(40, 41)", "quote S1: Update(1)"));
    EXPECT_THAT(applied, ElementsAre(&records[0], &records[2], &records[3]));
    EXPECT_EQ(service.Symbol("S1").mapTicks[1].nLastValue1, 40);
    EXPECT_EQ(service.Symbol("S1").mapKData[5].nLastValue2, 41);
}

TEST_F(StockKeyTickNotifyTest, OnlyTheFirstCountRecordsAreRead) {
    CStockKey2 key;
    Prepare(key);
    RTDataArgs records[] = {{3, 1, 2}, {3, 3, 4}};
    std::vector<RTDataArgs*> applied;
    EXPECT_TRUE(key.OnSymbolTickNotify(records, 1, applied));
    EXPECT_THAT(TakeLog(), ElementsAre("tick S1/3: Update(1, 2)", "quote S1: Update(1)"));
    EXPECT_THAT(applied, ElementsAre(&records[0]));
}

// Tick id 1 reaches the K-line objects only through a subscription of its own.
TEST_F(StockKeyTickNotifyTest, UnsubscribedTickOneReachesNoKLine) {
    CStockKey2 key;
    Prepare(key);
    ASSERT_TRUE(key.UnrefTickID(1));
    TakeLog();
    RTDataArgs records[] = {{1, 10, 11}};
    std::vector<RTDataArgs*> applied;
    EXPECT_TRUE(key.OnSymbolTickNotify(records, 1, applied));
    EXPECT_THAT(TakeLog(), ElementsAre("quote S1: Update(1)"));
    EXPECT_THAT(applied, IsEmpty());

    EXPECT_FALSE(key.OnSymbolTickListNotify(&records[0], applied));
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_EQ(service.Symbol("S1").mapKData[5].nUpdateRT, 1); // the one of AddRefKData
}

// The result: true when the vector holds anything afterwards, counting what it held before,
// or when the quote refresh succeeded.
TEST_F(StockKeyTickNotifyTest, ResultCombinesAppliedRecordsAndTheQuoteRefresh) {
    struct Case {
        const char* name;
        int tickId; // of the one record
        int count;
        bool prefilled;
        bool refuseQuote;
        bool expected;
    };
    const Case cases[] = {
        {"count 0, quote refreshed", 3, 0, false, false, true},
        {"count 0, quote refused", 3, 0, false, true, false},
        {"count 0, vector held one, quote refused", 3, 0, true, true, true},
        {"negative count, quote refused", 3, -1, false, true, false},
        {"unsubscribed record, quote refused", 2, 1, false, true, false},
        {"unsubscribed record, vector held one, quote refused", 2, 1, true, true, true},
        {"applied record, quote refused", 3, 1, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStockKey2 key;
        Prepare(key);
        RTDataArgs record = {c.tickId, 5, 6};
        RTDataArgs earlier = {9, 9, 9};
        std::vector<RTDataArgs*> applied;
        if (c.prefilled)
            applied.push_back(&earlier);
        if (c.refuseQuote)
            service.Refuse(Op::Update, 1, "S1");
        EXPECT_EQ(key.OnSymbolTickNotify(&record, c.count, applied), c.expected);
        const bool takes = c.count > 0 && c.tickId == 3;
        std::vector<RTDataArgs*> expectedApplied;
        if (c.prefilled)
            expectedApplied.push_back(&earlier);
        if (takes)
            expectedApplied.push_back(&record);
        EXPECT_EQ(applied, expectedApplied);
        std::vector<std::string> expectedLog;
        if (takes)
            expectedLog.push_back("tick S1/3: Update(5, 6)");
        expectedLog.push_back("quote S1: Update(1)"); // asked whatever the records did
        EXPECT_THAT(TakeLog(), ElementsAreArray(expectedLog));
    }
}

TEST_F(StockKeyTickNotifyTest, NullRecordsDoNothing) {
    CStockKey2 key;
    Prepare(key);
    std::vector<RTDataArgs*> applied;
    EXPECT_FALSE(key.OnSymbolTickNotify(nullptr, 3, applied));
    EXPECT_FALSE(key.OnSymbolTickListNotify(nullptr, applied));
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_THAT(applied, IsEmpty());
}

TEST_F(StockKeyTickNotifyTest, UnboundStockKeyAppliesNothing) {
    CStockKey2 key;
    RTDataArgs records[] = {{1, 10, 11}};
    std::vector<RTDataArgs*> applied;
    StartLog();
    EXPECT_FALSE(key.OnSymbolTickNotify(records, 1, applied));
    EXPECT_FALSE(key.OnSymbolTickNotify(records, 0, applied));
    EXPECT_FALSE(key.OnSymbolTickListNotify(records, applied));
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_THAT(applied, IsEmpty());
}

TEST_F(StockKeyTickNotifyTest, ListNotifyAppliesOneRecordWithoutTheQuote) {
    struct Case {
        RTDataArgs record;
        bool expected;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {{1, 10, 11},
         true,
         {"tick S1/1: Update(10, 11)", "kdata S1/5: UpdateRT(10, 11)",
          "kdata S1/7: UpdateRT(10, 11)"}},
        {{3, 30, 31}, true, {"tick S1/3: Update(30, 31)"}},
        {{2, 20, 21}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.nTickID);
        CStockKey2 key;
        Prepare(key);
        RTDataArgs record = c.record;
        RTDataArgs earlier = {9, 9, 9};
        std::vector<RTDataArgs*> applied = {&earlier};
        EXPECT_EQ(key.OnSymbolTickListNotify(&record, applied), c.expected);
        EXPECT_THAT(TakeLog(), ElementsAreArray(c.log));
        if (c.expected) {
            EXPECT_THAT(applied, ElementsAre(&earlier, &record));
        } else {
            EXPECT_THAT(applied, ElementsAre(&earlier));
        }
    }
}

// --- K-line objects and the notifications that reach them ---

class StockKeyKDataTest : public ServiceTest {
protected:
    void SetUp() override { service.AddSymbol("S1", "Alpha", 2); }

    // S1 bound (not quoted) with frequencies 5 and 1 referenced.
    void Prepare(CStockKey2& key) {
        ASSERT_TRUE(key.Create(&service, "S1", false));
        ASSERT_TRUE(key.AddRefKData(5));
        ASSERT_TRUE(key.AddRefKData(1));
        StartLog();
    }
};

TEST_F(StockKeyKDataTest, UnboundStockKeyNotifiesNothing) {
    CStockKey2 key;
    StartLog();
    EXPECT_EQ(key.GetKData(5), nullptr);
    EXPECT_TRUE(key.OnMinDataNotify());
    EXPECT_FALSE(key.OnSymbolSunriseNotify());
    EXPECT_FALSE(key.OnSymbolQuoteNotify());
    int index1 = 11;
    int index2 = 22;
    EXPECT_FALSE(key.OnHistDataChangeNotify(5, 10, 20, 30, 40, 50, 60, index1, index2));
    EXPECT_EQ(index1, 11);
    EXPECT_EQ(index2, 22);
    EXPECT_TRUE(key.RefTAData(0));
    EXPECT_THAT(TakeLog(), IsEmpty());
}

// GetKData hands out the table's own pointer: no call, no reference.
TEST_F(StockKeyKDataTest, GetKDataHandsOutTheKeptObjectWithoutACall) {
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    ASSERT_TRUE(key.AddRefKData(5));
    StartLog();
    VUZorodir::ISymbolInstantKData* kdata = key.GetKData(5);
    ASSERT_NE(kdata, nullptr);
    EXPECT_EQ(service.Outstanding(kdata), 1);
    EXPECT_EQ(key.GetKData(7), nullptr);
    EXPECT_THAT(TakeLog(), IsEmpty());
}

// A second reference gives its own object back: the first stays, and goes with the entry.
TEST_F(StockKeyKDataTest, ReferencingTwiceKeepsTheFirstObject) {
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    ASSERT_TRUE(key.AddRefKData(5));
    VUZorodir::ISymbolInstantKData* first = key.GetKData(5);
    ASSERT_TRUE(key.AddRefKData(5));
    EXPECT_EQ(key.GetKData(5), first);
    EXPECT_EQ(service.Outstanding(first), 1);
    ASSERT_TRUE(key.RemoveRefKData(5));
    EXPECT_EQ(key.GetKData(5), nullptr);
    EXPECT_EQ(service.Outstanding(first), 0);
    EXPECT_FALSE(key.RemoveRefKData(5));
}

TEST_F(StockKeyKDataTest, HistoryChangeTellsOnlyItsFrequencyAndWritesBothIndexes) {
    service.Symbol("S1").mapKData[5].mapIndex[20] = 7;
    service.Symbol("S1").mapKData[5].mapIndex[30] = 9;
    CStockKey2 key;
    Prepare(key);
    int index1 = 0;
    int index2 = 0;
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
    EXPECT_EQ(index1, -1);
    EXPECT_EQ(index2, -1);
}

TEST_F(StockKeyKDataTest, HistoryChangeForAnUnreferencedFrequencyIsIgnored) {
    CStockKey2 key;
    Prepare(key);
    int index1 = 11;
    int index2 = 22;
    EXPECT_FALSE(key.OnHistDataChangeNotify(7, 10, 20, 30, 40, 50, 60, index1, index2));
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_EQ(index1, 11);
    EXPECT_EQ(index2, 22);
}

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
        if (c.quoted) {
            ASSERT_TRUE(key.UpdateQuote());
            TakeLog();
        }
        if (c.refuse)
            service.Refuse(c.quoted ? Op::Update : Op::RequestQuote);
        EXPECT_EQ(key.OnSymbolSunriseNotify(), c.expected);
        std::vector<std::string> expected = {"kdata S1/1: OnSunrise()", "kdata S1/5: OnSunrise()"};
        expected.insert(expected.end(), c.refresh.begin(), c.refresh.end());
        EXPECT_THAT(TakeLog(), ElementsAreArray(expected));
    }
}

TEST_F(StockKeyKDataTest, QuoteNotifyRefreshesTheQuoteOnly) {
    CStockKey2 key;
    Prepare(key);
    EXPECT_TRUE(key.OnSymbolQuoteNotify());
    EXPECT_TRUE(key.OnSymbolQuoteNotify());
    EXPECT_THAT(TakeLog(), ElementsAre("key S1: RequestQuote()", "key S1: GetQuote()",
                                       "quote S1: Update(1)", "quote S1: Update(1)"));
    service.Refuse(Op::Update);
    EXPECT_FALSE(key.OnSymbolQuoteNotify());
    EXPECT_THAT(TakeLog(), ElementsAre("quote S1: Update(1)"));
}

TEST_F(StockKeyKDataTest, MinuteDataTellsEveryObjectWithoutTheQuote) {
    CStockKey2 key;
    Prepare(key);
    EXPECT_TRUE(key.OnMinDataNotify());
    EXPECT_THAT(TakeLog(), ElementsAre("kdata S1/1: OnMinData()", "kdata S1/5: OnMinData()"));
    EXPECT_EQ(service.Symbol("S1").mapKData[1].nMinData, 1);
    EXPECT_EQ(service.Symbol("S1").mapKData[5].nMinData, 1);
}

TEST_F(StockKeyKDataTest, WalksOverAnEmptyMapCallNothing) {
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    ASSERT_TRUE(key.RefTickID(1));
    StartLog();
    EXPECT_TRUE(key.OnMinDataNotify());
    EXPECT_TRUE(key.OnSymbolSunriseNotify());
    // Tick id 1 reaches the K-line objects, of which there are none.
    RTDataArgs record = {1, 10, 11};
    std::vector<RTDataArgs*> applied;
    EXPECT_TRUE(key.OnSymbolTickListNotify(&record, applied));
    EXPECT_THAT(TakeLog(), ElementsAre("key S1: RequestQuote()", "key S1: GetQuote()",
                                       "quote S1: Update(1)", "tick S1/1: Update(10, 11)"));
}

TEST_F(StockKeyKDataTest, RefTADataIsAlwaysTrueAndCallsNothing) {
    CStockKey2 key;
    Prepare(key);
    for (int value : {0, 1, -1, 2147483647, -2147483647 - 1}) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(key.RefTAData(value));
    }
    EXPECT_THAT(TakeLog(), IsEmpty());
}

} // namespace
