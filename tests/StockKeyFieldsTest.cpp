// Quote and attribute fields: what each getter gives in each state of the stock key, the
// service calls behind the display texts, and the attribute texts as the pool reads them.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "stockkey/StockKey2.h"
#include "tests/ServiceTest.h"
#include "tests/Show.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The field id of the quote that the tests use unless ids themselves are the subject. It appears
// in the expected logs as GetField(1).
const int kField = 1;

// The states a stock key meets a getter in. Every column but the first is bound to S1.
enum State { kUnbound, kNoQuote, kZero, kNegative, kPositive, kNoAttr, kStateCount };
// Indexed by State, so the names must stay in the order of the enum. A state added without a name
// would leave a null pointer here, which SCOPED_TRACE would then try to join to a string.
const char* const kStateNames[kStateCount] = {"unbound",  "bound, no quote", "value 0",
                                              "value -5", "value 1234",      "no attributes"};

// Fixture with two symbols of the test service. S1 goes through the states by way of Enter, while
// S2 has its texts overwritten by BindWithTexts, so S1's identifier and name stay as SetUp made
// them.
class StockKeyFieldsTest : public ServiceTest {
protected:
    // The attribute values are picked for what the getters make of them. 6 and 1 are the pair for
    // which IsTFXStockM is true, and -1 in nAttr112 shows whether the sign survives. The 2 given
    // to AddSymbol comes back as the decimal point.
    void SetUp() override {
        zimem::MemSymbol& symbol = service.AddSymbol("S1", "Alpha", 2);
        symbol.attr.nAttr110 = 6;
        symbol.attr.nAttr111 = 1;
        symbol.attr.nAttr112 = -1;
        service.AddSymbol("S2", "Beta", 2);
    }

    // Brings `key` into `state`; the log starts afterwards.
    void Enter(CStockKey2& key, State state) {
        // Set on every call, not just for kNoAttr, because the tests run several states against
        // one service and the setting of the previous state would otherwise remain.
        service.Symbol("S1").bHasAttr = state != kNoAttr;
        // One value for each State, in enum order. kNoAttr has the same 1234 as kPositive, so a
        // getter that differs between these two does so because of the attribute record alone.
        const int values[kStateCount] = {0, 0, 0, -5, 1234, 1234};
        service.SetQuoteField("S1", kField, values[state]);
        if (state != kUnbound) {
            ASSERT_TRUE(key.Create(&service, "S1", false));
        }
        // Create alone leaves the key without a quote. It takes UpdateQuote to get one, and that
        // difference is what separates kNoQuote from kZero, as both have 0 stored at the service.
        if (state != kUnbound && state != kNoQuote) {
            ASSERT_TRUE(key.UpdateQuote());
        }
        // Comes last so that the calls made by Create and UpdateQuote stay out of the log, and a
        // test can compare TakeLog with the calls of its getters alone.
        StartLog();
    }

    // A stock key of S2 with these attribute texts.
    void BindWithTexts(CStockKey2& key, const std::string& id, const std::string& text2) {
        // Works on the service's own record, so the texts must be in place before the key reads
        // them. Each text must fit its field, 40 bytes for the identifier and 54 for the second
        // text, because memcpy takes its length from the string.
        VUZorodir::StockAttr& attr = service.Symbol("S2").attr;
        // Both fields are cleared first. Otherwise a short text would keep the tail of a longer
        // one from the case before: "x" written over "Name" would read as "xame".
        std::memset(attr.szSymbolID, 0, sizeof attr.szSymbolID);
        std::memset(attr.szText2, 0, sizeof attr.szText2);
        std::memcpy(attr.szSymbolID, id.data(), id.size());
        std::memcpy(attr.szText2, text2.data(), text2.size());
        ASSERT_TRUE(key.Create(&service, "S2", false));
    }
};

// Every getter in every state: the numbers, the missing values and the texts in one table.
TEST_F(StockKeyFieldsTest, GettersGiveTheirValueOrTheirMissingValueInEachState) {
    using Read = std::function<std::string(CStockKey2&, VUZorodir::IFormatHelper*)>;
    // One row of the table. `read` turns any result into text, so that numbers, strings, pointers
    // and booleans can share one `expected` array, which is indexed by State.
    struct Getter {
        const char* name;
        Read read;
        const char* expected[kStateCount];
    };
    // The lowest 32-bit int as text, the form in which Show gives the missing value.
    const char* const kMissing = "-2147483648";
    // The rows show where the getters part ways. For 0 and -5, GetField passes the value on but
    // GetPriceField gives the missing value. GetVolumeField gives -1.0 without a quote, yet the
    // missing value as a double for -5. Price text needs the attributes too: 1234 with 2 decimals
    // is "12.34", and "--" when the record is absent.
    const Getter getters[] = {
        {"GetField",
         [](CStockKey2& k, VUZorodir::IFormatHelper*) { return Show(k.GetField(kField)); },
         {kMissing, kMissing, "0", "-5", "1234", "1234"}},
        {"GetPriceField",
         [](CStockKey2& k, VUZorodir::IFormatHelper*) { return Show(k.GetPriceField(kField)); },
         {kMissing, kMissing, kMissing, kMissing, "1234", "1234"}},
        {"GetVolumeField",
         [](CStockKey2& k, VUZorodir::IFormatHelper*) { return Show(k.GetVolumeField(kField)); },
         {"-1.0", "-1.0", "0.0", "-2147483648.0", "1234.0", "1234.0"}},
        {"GetFieldString",
         [](CStockKey2& k, VUZorodir::IFormatHelper* f) {
             return Show(k.GetFieldString(f, kField, 3, 4));
         },
         {"''", "''", "'0'", "'-5'", "'1234'", "'1234'"}},
        {"GetPriceFieldString",
         [](CStockKey2& k, VUZorodir::IFormatHelper* f) {
             return Show(k.GetPriceFieldString(f, kField));
         },
         {"''", "''", "'--'", "'--'", "'12.34'", "'--'"}},
        {"GetVolumeFieldString",
         [](CStockKey2& k, VUZorodir::IFormatHelper* f) {
             return Show(k.GetVolumeFieldString(f, kField, 3, 4));
         },
         {"''", "''", "'0'", "''", "'1234'", "'1234'"}},
        {"GetAttr",
         [](CStockKey2& k, VUZorodir::IFormatHelper*) {
             // The record is reduced to a word because its address differs from run to run and
             // could not stand in the table.
             return std::string(k.GetAttr() ? "record" : "null");
         },
         {"null", "record", "record", "record", "record", "null"}},
        {"GetAttrField(110)",
         [](CStockKey2& k, VUZorodir::IFormatHelper*) { return Show(k.GetAttrField(110)); },
         {kMissing, "6", "6", "6", "6", kMissing}},
        {"GetAttrField(111)",
         [](CStockKey2& k, VUZorodir::IFormatHelper*) { return Show(k.GetAttrField(111)); },
         {kMissing, "1", "1", "1", "1", kMissing}},
        {"GetAttrField(112)",
         [](CStockKey2& k, VUZorodir::IFormatHelper*) { return Show(k.GetAttrField(112)); },
         {kMissing, "-1", "-1", "-1", "-1", kMissing}},
        {"GetAttrField(113)",
         [](CStockKey2& k, VUZorodir::IFormatHelper*) { return Show(k.GetAttrField(113)); },
         {kMissing, kMissing, kMissing, kMissing, kMissing, kMissing}},
        {"GetAttrFieldString(1, 8)",
         [](CStockKey2& k, VUZorodir::IFormatHelper*) {
             return Show(k.GetAttrFieldString(1, 8, -1));
         },
         {"'UnDefine'", "'S1'", "'S1'", "'S1'", "'S1'", "'UnDefine'"}},
        {"GetAttrFieldString(2, -1)",
         [](CStockKey2& k, VUZorodir::IFormatHelper*) {
             return Show(k.GetAttrFieldString(2, -1, -1));
         },
         {"'UnDefine'", "'Alpha'", "'Alpha'", "'Alpha'", "'Alpha'", "'UnDefine'"}},
        {"GetDecimalPoint",
         [](CStockKey2& k, VUZorodir::IFormatHelper*) {
             return Show(static_cast<LONG>(k.GetDecimalPoint()));
         },
         {"0", "2", "2", "2", "2", "0"}},
        {"GetDBLotSize",
         [](CStockKey2& k, VUZorodir::IFormatHelper*) {
             // The lot size stays 1000 without an attribute record, so it does not depend on that
             // record. Only the unbound key gives 0.
             return Show(k.GetDBLotSize(VUZorodir::FREQ_DAY));
         },
         {"0", "1000", "1000", "1000", "1000", "1000"}},
        {"GetTradingUnit",
         [](CStockKey2& k, VUZorodir::IFormatHelper*) { return Show(k.GetTradingUnit()); },
         {"1", "1", "1", "1", "1", "1"}},
        // The helper's own result is 1 as well; the spread shows whether it was asked.
        {"FindSpread result/spread",
         [](CStockKey2& k, VUZorodir::IFormatHelper* f) {
             // 77 is a marker: it is still there afterwards when the helper was not asked, as for
             // an unbound key or one without attributes. When the helper is asked, 6000 gives a
             // spread of 5.
             int spread = 77;
             LONG result = k.FindSpread(f, 6000, &spread);
             return Show(result) + "/" + Show(static_cast<LONG>(spread));
         },
         {"1/77", "1/5", "1/5", "1/5", "1/5", "1/77"}},
        {"GetPriceDiffString",
         [](CStockKey2& k, VUZorodir::IFormatHelper* f) {
             // The first price less the second: 1250 - 1234 = 16, shown with 2 decimals and a sign
             // as "+0.16". Without attributes there are no decimals to go by and the text is "--".
             return Show(k.GetPriceDiffString(f, 1250, 1234));
         },
         {"'--'", "'+0.16'", "'+0.16'", "'+0.16'", "'+0.16'", "'--'"}},
        {"IsTFXStockM",
         [](CStockKey2& k, VUZorodir::IFormatHelper*) { return Show(k.IsTFXStockM()); },
         {"false", "true", "true", "true", "true", "false"}},
    };
    for (int state = 0; state < kStateCount; ++state) {
        for (const Getter& getter : getters) {
            SCOPED_TRACE(std::string(getter.name) + ", " + kStateNames[state]);
            // A new key for every getter, so that nothing one getter does to its key can change
            // the result of the next row.
            CStockKey2 key;
            Enter(key, static_cast<State>(state));
            EXPECT_EQ(getter.read(key, &format), getter.expected[state]);
        }
    }
}

// Without a format helper the text getters give the empty text before they ask anything,
// also where a helper would have given "--"; the attribute getters give their missing value.
TEST_F(StockKeyFieldsTest, WithoutAFormatHelperTextsAreEmptyOrMissing) {
    // With a helper the price text in these states is "--", "12.34" and "--". Here all three must
    // be empty, which shows that the helper is checked before the price and the attributes.
    for (State state : {kZero, kPositive, kNoAttr}) {
        SCOPED_TRACE(kStateNames[state]);
        CStockKey2 key;
        Enter(key, state);
        EXPECT_EQ(key.GetFieldString(nullptr, kField, 0, 0), "");
        EXPECT_EQ(key.GetPriceFieldString(nullptr, kField), "");
        EXPECT_EQ(key.GetVolumeFieldString(nullptr, kField, 0, 0), "");
        // Taken before FindSpread and GetPriceDiffString are called, so the test says nothing
        // about the calls those two make.
        EXPECT_THAT(TakeLog(), IsEmpty());
        int spread = 77;
        EXPECT_EQ(key.FindSpread(nullptr, 6000, &spread), 1);
        EXPECT_EQ(spread, 77);
        // Unlike the field texts above, the difference text without a helper is "--", the same as
        // for a missing record.
        EXPECT_EQ(key.GetPriceDiffString(nullptr, 1250, 1234), "--");
    }
    EXPECT_EQ(format.Calls(), 0);
}

// Follows the price text through its steps: the quote gives the price, the attributes the
// decimals, FindSpread the spread, and FormatPrice gets all of these. Each later part of the test
// stops the chain at an earlier step.
TEST_F(StockKeyFieldsTest, PriceTextAsksQuoteThenAttributesThenTheHelper) {
    CStockKey2 key;
    Enter(key, kPositive);
    EXPECT_EQ(key.GetPriceFieldString(&format, kField), "12.34");
    EXPECT_THAT(TakeLog(),
                ElementsAre("quote S1: GetField(1)", "key S1: GetAttr(0)",
                            "format: FindSpread(1234)", "format: FormatPrice(1234, 10, 2, 1)"));

    // Price and decimals change behind a key that is already bound, without a new UpdateQuote. The
    // next text must show both: 6000 with 3 decimals is "6.000", and the spread handed to
    // FormatPrice goes from 1 to 5.
    service.SetQuoteField("S1", kField, 6000);
    service.Symbol("S1").attr.nDecimal = 3;
    EXPECT_EQ(key.GetPriceFieldString(&format, kField), "6.000");
    EXPECT_THAT(TakeLog(),
                ElementsAre("quote S1: GetField(1)", "key S1: GetAttr(0)",
                            "format: FindSpread(6000)", "format: FormatPrice(6000, 10, 3, 5)"));

    // A price that cannot be shown asks neither the attributes nor the helper.
    service.SetQuoteField("S1", kField, 0);
    EXPECT_EQ(key.GetPriceFieldString(&format, kField), "--");
    EXPECT_THAT(TakeLog(), ElementsAre("quote S1: GetField(1)"));

    // The price has to be one that can be shown again, or the getter would stop at the quote and
    // never reach the refused GetAttr.
    service.SetQuoteField("S1", kField, 1234);
    service.Refuse(zimem::Op::GetAttr);
    EXPECT_EQ(key.GetPriceFieldString(&format, kField), "--");
    EXPECT_THAT(TakeLog(), ElementsAre("quote S1: GetField(1)", "key S1: GetAttr(0)"));
}

TEST_F(StockKeyFieldsTest, NumberAndVolumeGettersReadOnlyTheQuote) {
    CStockKey2 key;
    Enter(key, kPositive);
    // The results of these three calls are dropped on purpose, as the table test covers them. Here
    // each only has to leave one quote read in the log.
    key.GetField(kField);
    key.GetPriceField(kField);
    key.GetVolumeField(kField);
    // The 8 and 9 do not show up in the expected log, because GetFieldString writes the number
    // without asking the helper. GetVolumeFieldString does ask it, and hands on its 3 and 4
    // unchanged.
    EXPECT_EQ(key.GetFieldString(&format, kField, 8, 9), "1234");
    EXPECT_EQ(key.GetVolumeFieldString(&format, kField, 3, 4), "1234");
    EXPECT_THAT(TakeLog(),
                ElementsAre("quote S1: GetField(1)", "quote S1: GetField(1)",
                            "quote S1: GetField(1)", "quote S1: GetField(1)",
                            "quote S1: GetField(1)", "format: FormatVolume(1234.0, 3, 4)"));

    // A negative volume is not shown and the helper is not asked.
    service.SetQuoteField("S1", kField, -5);
    EXPECT_EQ(key.GetVolumeFieldString(&format, kField, 3, 4), "");
    EXPECT_THAT(TakeLog(), ElementsAre("quote S1: GetField(1)"));
}

TEST_F(StockKeyFieldsTest, FieldIdsReachTheQuoteUnchanged) {
    // A different value under each id, so that a swapped or altered id would show in the result as
    // well as in the log. The id -7 shows that negative ids are passed on too.
    service.SetQuoteField("S1", 2, 2222);
    service.SetQuoteField("S1", 3, 3333);
    service.SetQuoteField("S1", -7, 7777);
    CStockKey2 key;
    Enter(key, kPositive);
    EXPECT_EQ(key.GetField(2), 2222);
    EXPECT_EQ(key.GetPriceField(3), 3333);
    EXPECT_EQ(key.GetVolumeField(-7), 7777.0);
    // An id with no value stored gives the quote's own 0. GetField does not turn it into the
    // missing value, which is kept for a key without a quote.
    EXPECT_EQ(key.GetField(99), 0);
    EXPECT_THAT(TakeLog(), ElementsAre("quote S1: GetField(2)", "quote S1: GetField(3)",
                                       "quote S1: GetField(-7)", "quote S1: GetField(99)"));
}

TEST_F(StockKeyFieldsTest, HelperCallsGetTheAttributesAndTheValues) {
    CStockKey2 key;
    Enter(key, kPositive);
    int spread = 0;
    // 4999 has a spread of 1, where the table test's 6000 has 5, so the price given really decides
    // the result.
    EXPECT_EQ(key.FindSpread(&format, 4999, &spread), 1);
    EXPECT_EQ(spread, 1);
    // A falling price: 1000 - 1234 = -234, which is "-2.34" with 2 decimals. Swapped arguments
    // would give a positive text.
    EXPECT_EQ(key.GetPriceDiffString(&format, 1000, 1234), "-2.34");
    EXPECT_THAT(TakeLog(),
                ElementsAre("key S1: GetAttr(0)", "format: FindSpread(4999)", "key S1: GetAttr(0)",
                            "format: GetPriceDiffString(1000, 1234)"));
}

// The attributes are never kept: every read asks the key again and sees the current record.
TEST_F(StockKeyFieldsTest, AttributesAreReadAnewOnEveryUse) {
    CStockKey2 key;
    Enter(key, kNoQuote);
    EXPECT_EQ(key.GetDecimalPoint(), 2);
    service.Symbol("S1").attr.nDecimal = 4;
    EXPECT_EQ(key.GetDecimalPoint(), 4);
    // The third read finds no record and falls back to 0. Its GetAttr request is still in the log,
    // so the key learns of the loss by asking.
    service.Symbol("S1").bHasAttr = false;
    EXPECT_EQ(key.GetDecimalPoint(), 0);
    EXPECT_THAT(TakeLog(),
                ElementsAre("key S1: GetAttr(0)", "key S1: GetAttr(0)", "key S1: GetAttr(0)"));
}

TEST_F(StockKeyFieldsTest, LotSizeIsAskedForTheFrequencyGiven) {
    const VUZorodir::FREQ_TYPE frequencies[] = {VUZorodir::FREQ_TICK, VUZorodir::FREQ_MIN1,
                                                VUZorodir::FREQ_MIN5, VUZorodir::FREQ_DAY,
                                                VUZorodir::FREQ_WEEK};
    // Each frequency gets a lot size of its own, 10 plus its enum value, so that a key asking for
    // a fixed or wrong frequency gives a wrong number.
    for (VUZorodir::FREQ_TYPE freq : frequencies)
        service.Symbol("S1").mapDBLotSize[freq] = 10 + static_cast<int>(freq);
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    for (VUZorodir::FREQ_TYPE freq : frequencies) {
        SCOPED_TRACE(static_cast<int>(freq));
        EXPECT_EQ(key.GetDBLotSize(freq), 10 + static_cast<long>(freq));
    }
}

// Near misses around the one true pair: one field wrong at a time, the pair swapped, and both
// zero. The log must show two requests even for {0, 0}, where the first field read would already
// settle the answer.
TEST_F(StockKeyFieldsTest, IsTFXStockMNeedsSixAndOne) {
    struct Case {
        int attr110;
        int attr111;
        bool expected;
    };
    const Case cases[] = {{6, 1, true}, {6, 2, false}, {5, 1, false}, {1, 6, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.attr110) + ", " + std::to_string(c.attr111));
        // Set before Enter, which changes only bHasAttr and the quote field and so leaves these
        // values in place.
        service.Symbol("S1").attr.nAttr110 = c.attr110;
        service.Symbol("S1").attr.nAttr111 = c.attr111;
        CStockKey2 key;
        Enter(key, kNoQuote);
        EXPECT_EQ(key.IsTFXStockM(), c.expected);
        // Both fields are read, each through a request of its own.
        EXPECT_THAT(TakeLog(), ElementsAre("key S1: GetAttr(0)", "key S1: GetAttr(0)"));
    }
}

// The stored values include both ends of the 16-bit range. Read without its sign, -1 would come
// back as 65535 and -32768 as 32768. The -1 must also pass as an ordinary value, not as a missing
// one.
TEST_F(StockKeyFieldsTest, Attribute112IsWidenedWithItsSign) {
    const int cases[] = {-1, -32768, 32767, 0, 7};
    for (int stored : cases) {
        SCOPED_TRACE(stored);
        service.Symbol("S1").attr.nAttr112 = static_cast<std::int16_t>(stored);
        CStockKey2 key;
        Enter(key, kNoQuote);
        EXPECT_EQ(key.GetAttrField(112), stored);
    }
}

TEST_F(StockKeyFieldsTest, AttributeTextsCutAndTrimAsThePoolReadsThem) {
    struct Case {
        std::string id;
        std::string text2;
        const char* whole;  // kind 1, option 8
        const char* cut;    // kind 1, option 7
        const char* second; // kind 2
    };
    // Option 7 cuts before the last point: "2330.TW" has it at index 4 and gives "2330", while
    // "A.B.C" has it at index 3 and gives "A.B". Trimming takes spaces, tabs and line ends from
    // the end only, so " lead" keeps its blank and inner blanks stay. Bytes above 0x7f, 0xa0
    // included, do not count as blanks.
    const Case cases[] = {
        {"2330.TW", "Name", "2330.TW", "2330", "Name"},
        {"A.B.C", "x", "A.B.C", "A.B", "x"},     // two points: cut before the second
        {".ABC", "", ".ABC", "", ""},            // the only point is the first character
        {"ABC", " lead", "ABC", "ABC", " lead"}, // no point: whole
        {"ABC.", "t\t\r\n", "ABC.", "ABC", "t"},
        {"AB  ", "two  words  ", "AB", "AB", "two  words"},
        {"A.B  ", "\x80\xa0", "A.B", "A", "\x80\xa0"}, // the point is found before trimming
        {"AB. ", "", "AB.", "AB", ""},
        {"", "", "", "", ""},
        {" \t", " ", "", "", ""},
        {".", ".", ".", "", "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.id + "' / '" + c.text2 + "'");
        CStockKey2 key;
        BindWithTexts(key, c.id, c.text2);
        EXPECT_EQ(key.GetAttrFieldString(1, 8, -1), c.whole);
        EXPECT_EQ(key.GetAttrFieldString(1, 7, -1), c.cut);
        // Option 0 gives the whole identifier just as 8 does, and the third argument has no effect
        // on the text.
        EXPECT_EQ(key.GetAttrFieldString(1, 0, 12345), c.whole);
        EXPECT_EQ(key.GetAttrFieldString(2, -1, -1), c.second);
        // The second text is not cut at a point, not even with option 7: the last case's "." comes
        // back whole.
        EXPECT_EQ(key.GetAttrFieldString(2, 7, 99), c.second);
        // Kinds other than 1 and 2 give "UnDefine" even though the key has a record, so this text
        // alone does not tell that the record is missing.
        EXPECT_EQ(key.GetAttrFieldString(3, 7, -1), "UnDefine");
        EXPECT_EQ(key.GetAttrFieldString(0, 8, -1), "UnDefine");
        EXPECT_EQ(key.GetAttrFieldString(-1, 8, -1), "UnDefine");
    }
}

TEST_F(StockKeyFieldsTest, AttributeTextsAreUndefinedWithoutARecord) {
    struct Case {
        const char* name;
        bool bind;
        bool hasAttr;
        bool refuse;
    };
    // Three ways to have no record: no key to ask, a key that has none, and a service that has one
    // but refuses it. A caller sees the same text for all three.
    const Case cases[] = {{"unbound", false, true, false},
                          {"no record", true, false, false},
                          {"record refused", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.Symbol("S1").bHasAttr = c.hasAttr;
        CStockKey2 key;
        if (c.bind) {
            ASSERT_TRUE(key.Create(&service, "S1", false));
        }
        // Refused only after Create, and for good, since the loop below asks several times; a
        // single refusal would be used up by the first read.
        if (c.refuse)
            service.RefuseAlways(zimem::Op::GetAttr);
        for (int kind : {1, 2, 3}) {
            EXPECT_EQ(key.GetAttrFieldString(kind, 8, -1), "UnDefine");
            EXPECT_EQ(key.GetAttrFieldString(kind, 7, -1), "UnDefine");
        }
        EXPECT_EQ(key.GetAttrField(110), ziDadazAru2::kMissingValue);
        service.ClearRefusals();
    }
}

// The service is to end both texts with a zero byte; when it fills a field to its last byte
// the text is exactly the field, and nothing after it is read.
TEST_F(StockKeyFieldsTest, AttributeTextsStayWithinTheirFieldsWithoutATerminatingZero) {
    VUZorodir::StockAttr& attr = service.Symbol("S1").attr;
    std::memset(attr.szSymbolID, 'I', sizeof attr.szSymbolID);
    // The cut form must end here: the 20 characters before the point, at indexes 0 to 19.
    attr.szSymbolID[20] = '.';
    std::memset(attr.szText2, 'T', sizeof attr.szText2);
    // Marks the last byte of the field, index 53 of 54, so that a text ending one character early
    // would lose the mark.
    attr.szText2[53] = '!';
    // Non-zero bytes right after the second text, so that reading on would show.
    attr.nAttr110 = 0x41414141;
    attr.nDecimal = 0x42424242;
    // 20 + 1 + 19 = 40 characters, the full size of the identifier field with no room for a zero
    // byte. The second text fills its field in the same way with 53 + 1 = 54.
    const std::string identifier = std::string(20, 'I') + "." + std::string(19, 'I');
    const std::string second = std::string(53, 'T') + "!";

    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    EXPECT_EQ(std::string(key.GetAttrFieldString(1, 8, -1).GetString()), identifier);
    EXPECT_EQ(key.GetAttrFieldString(1, 8, -1).GetLength(), 40);
    EXPECT_EQ(std::string(key.GetAttrFieldString(1, 7, -1).GetString()), std::string(20, 'I'));
    EXPECT_EQ(std::string(key.GetAttrFieldString(2, -1, -1).GetString()), second);
    EXPECT_EQ(key.GetAttrFieldString(2, -1, -1).GetLength(), 54);

    // Trailing blanks up to the field's end are trimmed as usual.
    std::memset(attr.szSymbolID + 30, ' ', 10);
    // The blanks cover indexes 30 to 39, the end of the field, so trimming has to start from the
    // field's size and not from a zero byte. The key was bound before the change and still sees
    // it.
    EXPECT_EQ(key.GetAttrFieldString(1, 8, -1).GetLength(), 30);
}

} // namespace
