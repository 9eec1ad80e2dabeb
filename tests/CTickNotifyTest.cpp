// The tick notifications through the C interface, beside the members: two stock keys of one
// symbol with the same series, one notified through the member and its vector, the other
// through the C function and the host's array, must apply the same records, give the same
// result and make the same service calls. The array holds the applied records and nothing
// past their count.
#include <string>
#include <vector>

#include "tests/CHostObjects.h"
#include "tests/ServiceTest.h"

using ctest::CHostStockKey;
using ctest::Handle;
using VUZorodir::RTDataArgs;
using zimem::Op;

namespace {

class CTickNotifyTest : public ServiceTest {
protected:
    void SetUp() override { service.AddSymbol("S1", "Alpha"); }

    // Bound, its quote bound, tick series 1, 2 and 3, K-line data of frequency 5.
    static void Subscribe(CStockKey2& key, zimem::CMemService& service) {
        ASSERT_TRUE(key.Create(&service, "S1", false));
        ASSERT_TRUE(key.UpdateQuote());
        for (int tickId : {1, 2, 3})
            ASSERT_TRUE(key.RefTickID(tickId));
        ASSERT_TRUE(key.AddRefKData(5));
    }
};

TEST_F(CTickNotifyTest, TheArrayGetsWhatTheVectorGets) {
    struct Case {
        const char* name;
        std::vector<int> tickIds; // the records' tick ids, values made from their places
        int count;                // what the call is told
        bool nullRecords;
        bool quoteRefused;
    };
    const Case cases[] = {
        {"every id subscribed", {1, 2, 3}, 3, false, false},
        {"ids not subscribed are skipped", {1, 7, 2, 9, 1}, 5, false, false},
        {"none subscribed", {7, 8}, 2, false, false},
        {"none subscribed, the quote refused", {7, 8}, 2, false, true},
        {"applied, the quote refused", {2, 7}, 2, false, true},
        {"a count below the array's", {1, 2, 3, 1}, 2, false, false},
        {"count 0", {1, 2}, 0, false, false},
        {"a negative count", {1, 2}, -3, false, false},
        {"null records", {1, 2}, 2, true, false},
    };
    // Each case with the member's vector empty and holding a record before, which its
    // result counts: the C function is told of it by `held`.
    RTDataArgs before = {9, 0, 0};
    for (int held : {0, 1})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (held ? ", a record held before" : ""));
            std::vector<RTDataArgs> records;
            for (int tickId : c.tickIds)
                records.push_back({tickId, 1000 + static_cast<int>(records.size()), 7});
            RTDataArgs* const array = c.nullRecords ? nullptr : records.data();

            CStockKey2 member;
            Subscribe(member, service);
            StartLog();
            if (c.quoteRefused)
                service.Refuse(Op::Update, 1);
            std::vector<RTDataArgs*> applied(static_cast<size_t>(held), &before);
            const bool memberResult = member.OnSymbolTickNotify(array, c.count, applied);
            const std::vector<std::string> memberLog = TakeLog();
            applied.erase(applied.begin(), applied.begin() + held);

            CHostStockKey key;
            Subscribe(key.Object(), service);
            StartLog();
            if (c.quoteRefused)
                service.Refuse(Op::Update, 1);
            // Room for one more than the records, each slot marked with a record of no call's.
            RTDataArgs unused = {0, 0, 0};
            const size_t room = records.size() + 1;
            std::vector<ZiRTDataArgs*> out(room, Handle(&unused));
            int count = -1;
            int result = -1;
            ASSERT_EQ(ZiStockKey_OnSymbolTickNotify(key.Key(), Handle(array), c.count, out.data(),
                                                    held, &count, &result),
                      ZI_OK);
            EXPECT_EQ(TakeLog(), memberLog);
            EXPECT_EQ(result, memberResult ? 1 : 0);
            ASSERT_EQ(count, static_cast<int>(applied.size()));
            for (size_t i = 0; i < room; ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(out[i], i < applied.size() ? Handle(applied[i]) : Handle(&unused));
            }
        }
}

TEST_F(CTickNotifyTest, AListRecordIsAppliedExactlyWhenTheMemberAppendsIt) {
    struct Case {
        const char* name;
        int tickId;
        bool nullRecord;
    };
    const Case cases[] = {
        {"tick id 1, fed to the K-line data", 1, false},
        {"another subscribed id", 3, false},
        {"an id not subscribed", 4, false},
        {"a null record", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RTDataArgs record = {c.tickId, 59900, 12};
        RTDataArgs* const given = c.nullRecord ? nullptr : &record;

        CStockKey2 member;
        Subscribe(member, service);
        StartLog();
        std::vector<RTDataArgs*> applied;
        const bool memberResult = member.OnSymbolTickListNotify(given, applied);
        const std::vector<std::string> memberLog = TakeLog();
        EXPECT_EQ(applied.size(), memberResult ? 1u : 0u);

        CHostStockKey key;
        Subscribe(key.Object(), service);
        StartLog();
        int result = -1;
        ASSERT_EQ(ZiStockKey_OnSymbolTickListNotify(key.Key(), Handle(given), &result), ZI_OK);
        EXPECT_EQ(TakeLog(), memberLog);
        EXPECT_EQ(result, memberResult ? 1 : 0);
    }
}

// A notification refused from inside another call of the same stock key: through the C
// function, as through the member, nothing is applied and the array is not written.
TEST_F(CTickNotifyTest, ANotificationFromInsideACallIsRefused) {
    CHostStockKey key;
    Subscribe(key.Object(), service);
    RTDataArgs records[] = {{1, 59900, 1}, {2, 59950, 2}};
    ZiRTDataArgs* out[2] = {nullptr, nullptr};
    int count = -1;
    int result = -1;
    ZiStatus inner = ZI_E_EXCEPTION;
    service.CallBack(Op::OnSunrise, [&] {
        inner = ZiStockKey_OnSymbolTickNotify(key.Key(), Handle(records), 2, out, 1, &count,
                                              &result);
    });
    int sunrise = 0;
    ASSERT_EQ(ZiStockKey_OnSymbolSunriseNotify(key.Key(), &sunrise), ZI_OK);
    EXPECT_EQ(sunrise, 1);
    EXPECT_EQ(inner, ZI_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(out[0], nullptr);
    EXPECT_EQ(service.Symbol("S1").mapTicks[1].nUpdates, 0);
}

} // namespace
