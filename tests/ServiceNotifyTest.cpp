// The service-wide messages: message 1 renews every registered stock key whose attribute
// field 112 has the payload's value, message 2 renews the registered symbols that its
// 19-byte records name. Payloads are built byte by byte, as the host hands them in.
#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/HighBlock.h"
#include "tests/PoolInspector.h"
#include "tests/PoolTest.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

typedef std::vector<unsigned char> Bytes;

// The address is handed in as a pointer-sized integer, never cut to 32 bits.
static_assert(std::is_same<decltype(&CStockkeyPoolMgr2::DoZQSDataNotify),
                           LONG (CStockkeyPoolMgr2::*)(UINT, LONG_PTR)>::value,
              "DoZQSDataNotify takes the payload's address as LONG_PTR");

const char kNineteen[] = "ABCDEFGHIJKLMNOPQRS";
const char kTwenty[] = "ABCDEFGHIJKLMNOPQRST";

void PutLittleEndian(Bytes& bytes, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Message 1: a signed 16-bit value, little-endian.
Bytes ByAttribute(std::int16_t value) {
    Bytes bytes;
    PutLittleEndian(bytes, static_cast<std::uint16_t>(value), 2);
    return bytes;
}

// One 19-byte record of message 2: the given bytes (zero bytes included), zero-padded.
Bytes Record(const std::string& text) {
    Bytes record(text.begin(), text.end());
    record.resize(19, 0);
    return record;
}

// Message 2: the count, then the records back to back.
Bytes Listed(std::int32_t count, const std::vector<Bytes>& records) {
    Bytes bytes;
    PutLittleEndian(bytes, static_cast<std::uint32_t>(count), 4);
    for (const Bytes& record : records)
        bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

LONG_PTR Address(const Bytes& bytes) {
    return reinterpret_cast<LONG_PTR>(bytes.data());
}

class ServiceNotifyTest : public PoolTest {
protected:
    void AddMarket() override {
        const struct {
            const char* id;
            std::int16_t attr112;
        } symbols[] = {{"A", 5},     {"B", -1},     {"C", 5},     {"D", 261},
                       {"E", 1281},  {" A", 7},     {"AXYZ", 7},  {kNineteen, 7},
                       {kTwenty, 7}, {"F", -32768}, {"G", 32767}, {"NOATTR", 0}};
        for (const auto& symbol : symbols)
            service.AddSymbol(symbol.id, std::string("Name ") + symbol.id).attr.nAttr112 =
                symbol.attr112;
        service.Symbol("NOATTR").bHasAttr = false;
    }

    // A pool holding one use of every symbol of the fixture, and one of an unknown symbol.
    void Fill(CStockkeyPoolMgr2& pool) {
        ASSERT_TRUE(pool.Init(&service));
        for (const auto& symbol : service.Symbols())
            ASSERT_TRUE(pool.AddPoolStockKey(symbol.first.c_str(), false, false));
        ASSERT_TRUE(pool.AddPoolStockKey("UNKNOWN", true, false));
    }

    // Hands the message to the pool and gives the symbols bound meanwhile, in order; each
    // renewal binds one. Checks the result, and that the entries stay as they were apart
    // from their stock keys.
    std::vector<std::string> Renewals(CStockkeyPoolMgr2& pool, UINT message, LONG_PTR data,
                                      long result) {
        const std::vector<PoolEntryView> before = CPoolInspector(pool).Entries();
        StartLog();
        EXPECT_EQ(pool.DoZQSDataNotify(message, data), result);
        std::vector<std::string> bound;
        for (const std::string& line : TakeLog()) {
            const std::string prefix = "service: GetStockKey(";
            if (line.compare(0, prefix.size(), prefix) == 0)
                bound.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 1));
        }
        const std::vector<PoolEntryView> after = CPoolInspector(pool).Entries();
        EXPECT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
            EXPECT_EQ(after[i].strSymbol, before[i].strSymbol);
            EXPECT_EQ(after[i].nUseCount, before[i].nUseCount) << before[i].strSymbol;
            EXPECT_EQ(after[i].bKeep, before[i].bKeep) << before[i].strSymbol;
            // A stock key renewed once is new; one renewed twice may reuse the memory of
            // the first, so only the binds tell.
            const auto renewals = std::count(bound.begin(), bound.end(), before[i].strSymbol);
            if (renewals == 0) {
                EXPECT_EQ(after[i].pStockKey, before[i].pStockKey) << before[i].strSymbol;
            } else if (renewals == 1) {
                EXPECT_NE(after[i].pStockKey, before[i].pStockKey) << before[i].strSymbol;
            }
        }
        return bound;
    }
};

// --- What is not handled ---

TEST_F(ServiceNotifyTest, IgnoresOtherMessagesAndMissingPayload) {
    CStockkeyPoolMgr2 pool;
    Fill(pool);
    const Bytes attribute = ByAttribute(5);
    const Bytes listed = Listed(1, {Record("A")});
    for (UINT message : {0u, 3u, 4u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(message);
        EXPECT_THAT(Renewals(pool, message, Address(attribute), 0), IsEmpty());
        EXPECT_THAT(Renewals(pool, message, Address(listed), 0), IsEmpty());
    }
    for (UINT message : {1u, 2u}) {
        SCOPED_TRACE(message);
        EXPECT_THAT(Renewals(pool, message, 0, 0), IsEmpty());
    }
}

TEST_F(ServiceNotifyTest, HandlesMessagesOnEmptyRegistry) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    const Bytes attribute = ByAttribute(5);
    const Bytes listed = Listed(1, {Record("A")});
    StartLog();
    EXPECT_EQ(pool.DoZQSDataNotify(1, Address(attribute)), 1);
    EXPECT_EQ(pool.DoZQSDataNotify(2, Address(listed)), 1);
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_THAT(CPoolInspector(pool).Symbols(), IsEmpty());
}

// --- Message 1 ---

TEST_F(ServiceNotifyTest, RenewsEveryStockKeyWithTheAttributeValue) {
    struct Case {
        std::int16_t value;
        std::vector<std::string> renewed; // in symbol order
    };
    const Case cases[] = {
        {5, {"A", "C"}},
        {-1, {"B"}},
        {261, {"D"}},  // bytes 05 01
        {1281, {"E"}}, // bytes 01 05
        {7, {" A", kNineteen, kTwenty, "AXYZ"}},
        {-32768, {"F"}},
        {32767, {"G"}},
        // The stock key without an attribute record reads no value at all, and the unknown
        // symbol's stock key is unbound: neither is renewed.
        {0, {}},
        {42, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CStockkeyPoolMgr2 pool;
        Fill(pool);
        const Bytes payload = ByAttribute(c.value);
        EXPECT_THAT(Renewals(pool, 1, Address(payload), 1), ElementsAreArray(c.renewed));
    }
}

TEST_F(ServiceNotifyTest, AttributeMessageReadsOnlyItsTwoBytes) {
    CStockkeyPoolMgr2 pool;
    Fill(pool);
    Bytes payload = {0x05, 0x01, 0xFF, 0xFF};
    EXPECT_THAT(Renewals(pool, 1, Address(payload), 1), ElementsAre("D"));
}

TEST_F(ServiceNotifyTest, RenewalKeepsUseCountAndKeepFlag) {
    CStockkeyPoolMgr2 pool(2);
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", true, false));
    ASSERT_TRUE(pool.AddPoolStockKey("A", true, false));
    ASSERT_TRUE(pool.AddPoolStockKey("C", true, false));
    ASSERT_TRUE(pool.DelPoolStockKey("C")); // kept without use
    const Bytes payload = ByAttribute(5);
    EXPECT_THAT(Renewals(pool, 1, Address(payload), 1), ElementsAre("A", "C"));
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("A"), 2);
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("C"), 0);
    EXPECT_THAT(CPoolInspector(pool).Unused(), IsEmpty());
    EXPECT_EQ(service.OutstandingNamed("key A"), 1);
    EXPECT_EQ(service.OutstandingNamed("key C"), 1);
}

// --- Message 2 ---

TEST_F(ServiceNotifyTest, ListedMessageTakesCountsOneToTenOnly) {
    const std::vector<Bytes> ten = {Record("A"), Record("B"),    Record("C"),    Record("D"),
                                    Record("E"), Record(" A"),   Record("AXYZ"), Record("F"),
                                    Record("G"), Record(kTwenty)};
    struct Case {
        std::int32_t count;
        long result;
        std::vector<std::string> renewed;
    };
    const Case cases[] = {
        {0, 0, {}},
        {-1, 0, {}},
        {11, 0, {}},
        {0x01000000, 0, {}},
        {1, 1, {"A"}},
        {3, 1, {"A", "B", "C"}},
        {10, 1, {"A", "B", "C", "D", "E", " A", "AXYZ", "F", "G", kNineteen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CStockkeyPoolMgr2 pool;
        Fill(pool);
        // Exactly count records when the count is taken, so that a read past the last one
        // leaves the payload; otherwise all ten.
        std::vector<Bytes> records = ten;
        if (c.result == 1)
            records.resize(static_cast<std::size_t>(c.count));
        const Bytes payload = Listed(c.count, records);
        EXPECT_THAT(Renewals(pool, 2, Address(payload), c.result), ElementsAreArray(c.renewed));
    }
}

TEST_F(ServiceNotifyTest, ListedMessageReadsTheTenthRecordAtOffset175) {
    CStockkeyPoolMgr2 pool;
    Fill(pool);
    Bytes payload = Listed(10, std::vector<Bytes>(9, Record("")));
    const Bytes last = Record("G");
    ASSERT_EQ(payload.size(), 175u);
    payload.insert(payload.end(), last.begin(), last.end());
    EXPECT_THAT(Renewals(pool, 2, Address(payload), 1), ElementsAre("G"));
}

TEST_F(ServiceNotifyTest, ListedRecordTextEndsAtZeroByteAndLosesTrailingBlanks) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> renewed;
    };
    const Case cases[] = {
        {"zero byte with bytes behind it", std::string("A\0XYZ", 5), {"A"}},
        {"nineteen characters", kNineteen, {kNineteen}},
        {"trailing blanks", "A   ", {"A"}},
        {"trailing tabs", "A\t\t", {"A"}},
        {"trailing blank, tab and line ends", "A \t\r\n", {"A"}},
        {"leading blank", " A", {" A"}},
        {"leading blank and trailing blanks", " A  ", {" A"}},
        {"inner blank", "A XYZ", {}},
        {"empty", "", {}},
        {"only blanks", "     ", {}},
        {"case", "a", {}},
        {"unknown symbol's text", "UNKNOWN", {"UNKNOWN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStockkeyPoolMgr2 pool;
        Fill(pool);
        const Bytes payload = Listed(1, {Record(c.bytes)});
        EXPECT_THAT(Renewals(pool, 2, Address(payload), 1), ElementsAreArray(c.renewed));
    }
}

TEST_F(ServiceNotifyTest, NineteenCharacterRecordDoesNotRunIntoTheNext) {
    CStockkeyPoolMgr2 pool;
    Fill(pool);
    // Behind the first record's 19 letters comes "T", which must not make it kTwenty.
    const Bytes payload = Listed(2, {Record(kNineteen), Record("T")});
    EXPECT_THAT(Renewals(pool, 2, Address(payload), 1), ElementsAre(kNineteen));
}

TEST_F(ServiceNotifyTest, ListedMessageSkipsUnregisteredSymbols) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    for (const char* symbol : {"A", "B", "C"})
        ASSERT_TRUE(pool.AddPoolStockKey(symbol, false, false));
    const Bytes payload =
        Listed(5, {Record("C"), Record("D"), Record("A"), Record("NOPE"), Record("C")});
    EXPECT_THAT(Renewals(pool, 2, Address(payload), 1), ElementsAre("C", "A", "C"));
    EXPECT_THAT(CPoolInspector(pool).Symbols(), ElementsAre("A", "B", "C"));
}

TEST_F(ServiceNotifyTest, MessagesWithoutServiceRenewNothing) {
    CStockkeyPoolMgr2 pool;
    Fill(pool);
    CStockkeyPoolMgr2 copy(pool); // shares the entries, has no service
    const Bytes attribute = ByAttribute(5);
    const Bytes listed = Listed(2, {Record("A"), Record("B")});
    EXPECT_THAT(Renewals(copy, 1, Address(attribute), 1), IsEmpty());
    EXPECT_THAT(Renewals(copy, 2, Address(listed), 1), IsEmpty());
}

// A payload on the heap lies above 4 GiB here; an address cut to 32 bits would send the read
// elsewhere.
TEST_F(ServiceNotifyTest, ReadsPayloadAtAnyAddress) {
    HighBlock block(1 << 20);
    HighBlock attributeBlock(1 << 20);
    const unsigned char* listedAt = block.PutAtEnd(Listed(2, {Record("B"), Record("C  ")}));
    const unsigned char* attributeAt = attributeBlock.PutAtEnd(ByAttribute(-1));
    if (sizeof(void*) > 4) {
        ASSERT_GT(reinterpret_cast<std::uintptr_t>(listedAt), 0xFFFFFFFFu);
        ASSERT_GT(reinterpret_cast<std::uintptr_t>(attributeAt), 0xFFFFFFFFu);
    }

    CStockkeyPoolMgr2 pool;
    Fill(pool);
    EXPECT_THAT(Renewals(pool, 2, reinterpret_cast<LONG_PTR>(listedAt), 1), ElementsAre("B", "C"));
    EXPECT_THAT(Renewals(pool, 1, reinterpret_cast<LONG_PTR>(attributeAt), 1), ElementsAre("B"));
}

} // namespace
