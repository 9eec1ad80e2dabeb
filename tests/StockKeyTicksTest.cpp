// Tick subscriptions: the references behind RefTickID and UnrefTickID, the tick getters with
// their missing values, and the two tick notifications.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "stockkey/StockKey2.h"
#include "tests/ServiceTest.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using VUZorodir::RTDataArgs;

namespace {

// The Show overloads turn a getter's result into text, so that getters with different return types
// can share one table of expected strings. A LONG becomes plain decimal digits.
std::string Show(LONG value) {
    return std::to_string(value);
}
// One decimal is kept so that a double can't be mistaken for a LONG in the table: a volume of 1234
// shows as 1234.0, while the same number from a LONG getter shows as 1234.
std::string Show(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}
// The quotes make an empty result visible as '' and set the text '0' apart from the number 0.
std::string Show(const CString& text) {
    return "'" + std::string(text.GetString()) + "'";
}

// The fixture gives the service one symbol, S1, before each test. The CStockKey2 objects are made
// in the tests themselves, because whether a key was created on the service is part of what is
// tested.
class StockKeyTicksTest : public ServiceTest {
protected:
    void SetUp() override { service.AddSymbol("S1", "Alpha", 2); }

    // The count is read through operator[], so an id without an entry reads as 0. It can also go
    // below zero: a RemoveTickRef accepted for an id whose count is 0 leaves -1, which the refusal
    // test relies on.
    long TickRefs(int tickId) { return service.Symbol("S1").mapTickRefs[tickId]; }
};

// The key never gets a Create call, so the getters have no service to ask and must answer with
// their missing values. The one logged call comes from the format helper, which is an argument and
// so works without a service.
TEST_F(StockKeyTicksTest, UnboundStockKeyCallsNothingAndAnswersUnsubscribed) {
    CStockKey2 key;
    StartLog();
    EXPECT_FALSE(key.RefTickID(5));
    EXPECT_FALSE(key.UnrefTickID(5));
    EXPECT_EQ(key.GetTickField(5, 0, 0), 0);
    EXPECT_EQ(key.GetTickPriceField(5, 0, 0), ziDadazAru2::kMissingValue);
    EXPECT_EQ(key.GetTickVolumeField(5, 0, 0), ziDadazAru2::kMissingVolume);
    EXPECT_EQ(key.GetTickSize(5), 0);
    EXPECT_EQ(key.GetTickFieldString(&format, 5, 0, 0, 0, 0), "0");
    EXPECT_EQ(key.GetTickPriceFieldString(&format, 5, 0, 0, 0, 0), "--");
    // The missing volume is formatted like a real one: FormatVolume receives -2147483648.0
    // together with the last two arguments, 3 and 4. The price text above answers "--" and the
    // plain field text "0" without asking the helper.
    EXPECT_EQ(key.GetTickVolumeFieldString(&format, 5, 0, 0, 3, 4), "-2147483648");
    EXPECT_THAT(TakeLog(), ElementsAre("format: FormatVolume(-2147483648.0, 3, 4)"));
}

// The order in the log matters: the reference is taken first and the tick object fetched second.
// The two are counted separately, in mapTickRefs and among the outstanding objects, and one
// successful call raises both to 1.
TEST_F(StockKeyTicksTest, RefTickIdTakesAReferenceAndTheTickObject) {
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    StartLog();
    EXPECT_TRUE(key.RefTickID(5));
    EXPECT_THAT(TakeLog(), ElementsAre("key S1: AddTickRef(5)", "key S1: GetTick(5)"));
    EXPECT_EQ(TickRefs(5), 1);
    EXPECT_EQ(service.OutstandingNamed("tick S1/5"), 1);
}

// The map does not count subscriptions; the service's tick references are counted per call.
TEST_F(StockKeyTicksTest, SubscribingTwiceKeepsOneObjectAndOneUnrefEndsIt) {
    // A value other than 0 is stored before subscribing, so the getter's 4321 can be told from the
    // 0 it gives once the subscription has ended.
    service.SetTickField("S1", 5, 0, 0, 4321);
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    StartLog();
    EXPECT_TRUE(key.RefTickID(5));
    EXPECT_TRUE(key.RefTickID(5));
    // The second call repeats both steps and then gives one of the two objects back at once. The
    // service therefore counts two references while a single object stays outstanding, and the key
    // can still read through it.
    EXPECT_THAT(TakeLog(),
                ElementsAre("key S1: AddTickRef(5)", "key S1: GetTick(5)", "key S1: AddTickRef(5)",
                            "key S1: GetTick(5)", "tick S1/5: Release()"));
    EXPECT_EQ(TickRefs(5), 2);
    EXPECT_EQ(service.OutstandingNamed("tick S1/5"), 1);
    EXPECT_EQ(key.GetTickField(5, 0, 0), 4321);
    // Taking the log also empties it. The getter above has just logged a read of the tick object,
    // which would otherwise appear in front of the lines expected from UnrefTickID.
    TakeLog();

    // One UnrefTickID ends the subscription although RefTickID ran twice: the object is released
    // and the getter falls back to 0 without a call, while the service still counts one reference.
    EXPECT_TRUE(key.UnrefTickID(5));
    EXPECT_THAT(TakeLog(), ElementsAre("key S1: RemoveTickRef(5)", "tick S1/5: Release()"));
    EXPECT_EQ(key.GetTickField(5, 0, 0), 0);
    EXPECT_THAT(TakeLog(), IsEmpty());

    // The second call finds no object to release, but it still reaches the service and brings the
    // count from 1 to 0. Callers must therefore pair each RefTickID with an UnrefTickID, or
    // references stay behind in the service.
    EXPECT_TRUE(key.UnrefTickID(5));
    EXPECT_THAT(TakeLog(), ElementsAre("key S1: RemoveTickRef(5)"));
    EXPECT_EQ(TickRefs(5), 0);
}

TEST_F(StockKeyTicksTest, RefusalsLeaveTheMapAsItWas) {
    struct Case {
        zimem::Op refused;
        std::vector<std::string> log;
        // The count the service holds after the refused RefTickID: 0 if the reference itself was
        // refused, 1 if the reference was granted and the object then refused.
        long refsAfter;
    };
    const Case cases[] = {
        {zimem::Op::AddTickRef, {"key S1: AddTickRef(5)"}, 0},
        // The service's reference stays taken when it then gives no object.
        {zimem::Op::GetTick, {"key S1: AddTickRef(5)", "key S1: GetTick(5)"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(zimem::OpName(c.refused));
        CStockKey2 key;
        ASSERT_TRUE(key.Create(&service, "S1", false));
        // The refusal is set after Create so that it meets RefTickID. It must be used up within
        // its own case, because the second case needs its AddTickRef to be accepted.
        service.Refuse(c.refused);
        StartLog();
        EXPECT_FALSE(key.RefTickID(5));
        EXPECT_THAT(TakeLog(), ElementsAreArray(c.log));
        EXPECT_EQ(TickRefs(5), c.refsAfter);
        EXPECT_EQ(service.OutstandingNamed("tick S1/5"), 0);
        // Size 0 shows that no entry was made for the id. The next log check also proves that this
        // call asked the service nothing, as it finds RemoveTickRef alone.
        EXPECT_EQ(key.GetTickSize(5), 0);
        // UnrefTickID drops a service reference whether or not the tick id has an entry.
        EXPECT_TRUE(key.UnrefTickID(5));
        EXPECT_THAT(TakeLog(), ElementsAre("key S1: RemoveTickRef(5)"));
        // In the first case no reference was ever taken, so the count drops from 0 to -1; in the
        // second it returns from 1 to 0.
        EXPECT_EQ(TickRefs(5), c.refsAfter - 1);
        // The counts belong to the service and outlive the key, which is local to the loop.
        // Without this the -1 of the first case would carry over into the second.
        service.Symbol("S1").mapTickRefs.clear();
    }
}

// The answer of RemoveTickRef decides both the return value and what happens to the subscription.
// The four cases cross "subscribed or not" with "accepted or refused".
TEST_F(StockKeyTicksTest, UnrefTickIdAnswersWhatTheServiceSaid) {
    struct Case {
        const char* name;
        bool subscribed;
        bool refuse;
        bool expected;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"never subscribed, accepted", false, false, true, {"key S1: RemoveTickRef(7)"}},
        {"never subscribed, refused", false, true, false, {"key S1: RemoveTickRef(7)"}},
        {"subscribed, accepted",
         true,
         false,
         true,
         {"key S1: RemoveTickRef(7)", "tick S1/7: Release()"}},
        // A refused RemoveTickRef keeps the subscription and its object.
        {"subscribed, refused", true, true, false, {"key S1: RemoveTickRef(7)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStockKey2 key;
        ASSERT_TRUE(key.Create(&service, "S1", false));
        // Subscribing comes before the refusal and before the log starts, so the expected lines
        // hold what UnrefTickID itself does.
        if (c.subscribed) {
            ASSERT_TRUE(key.RefTickID(7));
        }
        if (c.refuse)
            service.Refuse(zimem::Op::RemoveTickRef);
        StartLog();
        EXPECT_EQ(key.UnrefTickID(7), c.expected);
        EXPECT_THAT(TakeLog(), ElementsAreArray(c.log));
        const bool stillSubscribed = c.subscribed && c.refuse;
        EXPECT_EQ(service.OutstandingNamed("tick S1/7"), stillSubscribed ? 1 : 0);
        std::vector<RTDataArgs*> applied;
        // Notifying the key of a record for tick id 7 probes its map from outside: the call
        // answers true just while the id is still subscribed. OutstandingNamed checks the same
        // state from the service's side.
        RTDataArgs record = {7, 1, 2};
        EXPECT_EQ(key.OnSymbolTickListNotify(&record, applied), stillSubscribed);
        service.Symbol("S1").mapTickRefs.clear();
    }
}

// The tick getters over one tick value, and over a tick id that is not subscribed (the
// "absent" column). The text getters share one argument list; format1 and format2 reach
// only FormatVolume.
TEST_F(StockKeyTicksTest, GettersGiveTheValueOrTheirMissingValue) {
    using Read = std::function<std::string(CStockKey2&, int tickId)>;
    // One row for each getter: how to read it as text, and what it must give for a zero, a
    // negative and a positive tick value and for an id without a subscription.
    struct Getter {
        const char* name;
        Read read;
        const char* zero;
        const char* negative;
        const char* positive;
        const char* absent;
    };
    // The lambdas need the helper by value, and a lambda can't capture a fixture member such as
    // format by name. A local pointer gets round that and already has the interface type the
    // getters take.
    VUZorodir::IFormatHelper* helper = &format;
    // Prices treat zero and negative values as missing, so 0 and -7 both give -2147483648 or "--",
    // whereas plain fields and volumes pass them on. 1234 becomes 12.34 as a price text. With a
    // null helper the text getters give an empty text, even where "--" would otherwise appear.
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
        // A pointer to member that picks the column of the Getter row to compare with, so one loop
        // can serve the four situations.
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
        // Tick 6 holds the same value in the service but is never subscribed. The "absent" column
        // thus shows that the key's subscription decides the answer, not whether the service has
        // data.
        service.SetTickField("S1", 6, 2, 3, value.value);
        for (const Getter& getter : getters) {
            SCOPED_TRACE(std::string(getter.name) + ", " + value.name);
            // The dot binds tighter than the pointer-to-member operator, so this reads
            // value.expected first and then takes that column from getter.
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
    // A price text needs the symbol's attributes and a spread before FormatPrice turns 6000 into
    // 60.00, and the arguments 8 and 9 do not reach it. The volume goes to FormatVolume as 6000.0
    // with both of them, and the plain field text uses no helper at all.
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
    // The attributes are still switched off here, yet GetAttr is missing from the log: the value 0
    // is rejected before the attributes are asked for.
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
    // One line for two calls: the size of tick 6 is answered with 0 from the key's own map,
    // without reaching the service.
    EXPECT_THAT(TakeLog(), ElementsAre("tick S1/5: GetTickSize()"));
}

class StockKeyTickNotifyTest : public StockKeyTicksTest {
protected:
    // S1 quoted, ticks 1 and 3 subscribed, frequencies 7 and 5 referenced.
    void Prepare(CStockKey2& key) {
        // A failed ASSERT in a helper returns from the helper alone, and the calling test runs on.
        // A broken setup therefore shows up here first and may be followed by failures in the
        // test.
        ASSERT_TRUE(key.Create(&service, "S1", false));
        ASSERT_TRUE(key.UpdateQuote());
        // Ticks and frequencies are added in descending order, so the ascending order of the
        // K-line updates, 5 before 7, can't come from the order of the calls.
        ASSERT_TRUE(key.RefTickID(3));
        ASSERT_TRUE(key.RefTickID(1));
        ASSERT_TRUE(key.AddRefKData(7));
        ASSERT_TRUE(key.AddRefKData(5));
        // Logging starts last, which keeps the calls of the setup out of the expected logs.
        StartLog();
    }
};

TEST_F(StockKeyTickNotifyTest, AppliesSubscribedRecordsFeedsTickOneToKLinesThenQuotes) {
    CStockKey2 key;
    Prepare(key);
    RTDataArgs records[] = {{1, 10, 11}, {2, 20, 21}, {3, 30, 31}, {1, 40, 41}};
    std::vector<RTDataArgs*> applied;
    EXPECT_TRUE(key.OnSymbolTickNotify(records, 4, applied));
    // Records are handled in array order. Tick 2 has no subscription and leaves no trace; both
    // records for tick 1 go to the tick and then to frequencies 5 and 7. The quote is refreshed
    // once, after the last record, however many were applied.
    EXPECT_THAT(TakeLog(), ElementsAre("tick S1/1: Update(10, 11)", "kdata S1/5: UpdateRT(10, 11)",
                                       "kdata S1/7: UpdateRT(10, 11)", "tick S1/3: Update(30, 31)",
                                       "tick S1/1: Update(40, 41)", "kdata S1/5: UpdateRT(40, 41)",
                                       "kdata S1/7: UpdateRT(40, 41)", "quote S1: Update(1)"));
    // The vector receives pointers into the caller's array, not copies, so it may be used no
    // longer than that array lives.
    EXPECT_THAT(applied, ElementsAre(&records[0], &records[2], &records[3]));
    // The later of the two records for tick 1 wins: 40 and 41 replace 10 and 11.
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
    // The frequencies stay referenced, so the K-line objects are still there to be fed; only the
    // tick's own entry is gone.
    ASSERT_TRUE(key.UnrefTickID(1));
    TakeLog();
    RTDataArgs records[] = {{1, 10, 11}};
    std::vector<RTDataArgs*> applied;
    // The result is true although nothing was applied, because the quote refresh succeeded. The
    // list variant below has no such refresh and answers false for the same record.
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
        // Set after Prepare, whose own UpdateQuote has to succeed.
        if (c.refuseQuote)
            service.Refuse(zimem::Op::Update, 1, "S1");
        EXPECT_EQ(key.OnSymbolTickNotify(&record, c.count, applied), c.expected);
        // Tick 3 is the subscribed id among the cases, and a count of 0 or -1 reads no record.
        const bool takes = c.count > 0 && c.tickId == 3;
        std::vector<RTDataArgs*> expectedApplied;
        if (c.prefilled)
            expectedApplied.push_back(&earlier);
        if (takes)
            expectedApplied.push_back(&record);
        // Compares pointers: what the vector held stays in front, and the applied record is added
        // behind it.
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
    // A null array stops the call before the quote, even with a count of 3. A count of 0 with a
    // real array does refresh the quote, so the two are not the same.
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
    // For a bound key a count of 0 can still answer true through the quote; without a service
    // there is no quote to refresh.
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
        // The vector starts with one entry to show that the result depends on the record alone:
        // tick 2 answers false here, whereas OnSymbolTickNotify would answer true for a vector
        // that isn't empty.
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

// Release gives the tick objects back in ascending tick id and leaves the key's tick
// references to the service.
TEST_F(StockKeyTicksTest, ReleaseGivesBackTickObjectsButNotTheKeysTickReferences) {
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    // The ids are subscribed out of order, so the ascending order of the releases can't simply
    // repeat the order of these calls.
    for (int tickId : {9, 2, 5})
        ASSERT_TRUE(key.RefTickID(tickId));
    StartLog();
    key.Release();
    EXPECT_THAT(TakeLog(), ElementsAre("tick S1/2: Release()", "tick S1/5: Release()",
                                       "tick S1/9: Release()", "key S1: Release()"));
    EXPECT_EQ(TickRefs(2), 1);
    EXPECT_EQ(TickRefs(5), 1);
    EXPECT_EQ(TickRefs(9), 1);
    EXPECT_EQ(key.GetTickField(5, 0, 0), 0);
    // After Release the key behaves like one that was never created: getters give their missing
    // values and RefTickID answers false, both without a call to the service.
    EXPECT_FALSE(key.RefTickID(5));
    EXPECT_THAT(TakeLog(), IsEmpty());
}

} // namespace
