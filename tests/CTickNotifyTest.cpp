// The tick notifications through the C interface, beside the members: two stock keys of one
// symbol with the same series, one notified through the member and its vector, the other
// through the C function and the host's list, must apply the same records, give the same
// result and make the same service calls; the list holds what the vector holds, also while a
// callback from inside the notification reads or adds to it.
#include <string>
#include <vector>

#include "tests/CHostObjects.h"
#include "tests/ServiceTest.h"

using ctest::CHostStockKey;
using ctest::Handle;
using VUZorodir::RTDataArgs;
using zimem::Op;

namespace {

// The host's list of applied records in C: a vector behind the two functions, which can be
// told to refuse a record as a list out of memory does.
class CHostList {
public:
    CHostList() {
        m_list.context = this;
        m_list.Append = &Append;
        m_list.IsEmpty = &IsEmpty;
    }
    const ZiAppliedList* List() const { return &m_list; }
    std::vector<ZiRTDataArgs*> records;
    bool refuse = false;

private:
    static int ZIDADAZARU2_CDECL Append(void* context, ZiRTDataArgs* record) {
        CHostList& list = *static_cast<CHostList*>(context);
        if (list.refuse)
            return ZI_E_NOMEMORY;
        list.records.push_back(record);
        return 0;
    }
    static int ZIDADAZARU2_CDECL IsEmpty(void* context) {
        return static_cast<CHostList*>(context)->records.empty();
    }
    ZiAppliedList m_list;
};

std::vector<ZiRTDataArgs*> Handles(const std::vector<RTDataArgs*>& records) {
    std::vector<ZiRTDataArgs*> handles;
    for (RTDataArgs* record : records)
        handles.push_back(Handle(record));
    return handles;
}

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

TEST_F(CTickNotifyTest, TheListGetsWhatTheVectorGets) {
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
    // Each case with the member's vector and the host's list empty, and holding a record
    // before, which the result counts.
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

            CHostStockKey key;
            Subscribe(key.Object(), service);
            StartLog();
            if (c.quoteRefused)
                service.Refuse(Op::Update, 1);
            CHostList list;
            list.records.assign(static_cast<size_t>(held), Handle(&before));
            int result = -1;
            ASSERT_EQ(ZiStockKey_OnSymbolTickNotify(key.Key(), Handle(array), c.count, list.List(),
                                                    &result),
                      ZI_OK);
            EXPECT_EQ(TakeLog(), memberLog);
            EXPECT_EQ(result, memberResult ? 1 : 0);
            EXPECT_EQ(list.records, Handles(applied));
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
        CHostList list;
        int result = -1;
        ASSERT_EQ(ZiStockKey_OnSymbolTickListNotify(key.Key(), Handle(given), list.List(), &result),
                  ZI_OK);
        EXPECT_EQ(TakeLog(), memberLog);
        EXPECT_EQ(result, memberResult ? 1 : 0);
        EXPECT_EQ(list.records, Handles(applied));
    }
}

// A notification refused from inside another call of the same stock key: through the C
// function, as through the member, nothing is applied and the list is not written.
TEST_F(CTickNotifyTest, ANotificationFromInsideACallIsRefused) {
    CHostStockKey key;
    Subscribe(key.Object(), service);
    RTDataArgs records[] = {{1, 59900, 1}, {2, 59950, 2}};
    RTDataArgs before = {9, 0, 0};
    CHostList list;
    list.records.push_back(Handle(&before));
    int result = -1;
    ZiStatus inner = ZI_E_EXCEPTION;
    service.CallBack(Op::OnSunrise, [&] {
        inner = ZiStockKey_OnSymbolTickNotify(key.Key(), Handle(records), 2, list.List(), &result);
    });
    int sunrise = 0;
    ASSERT_EQ(ZiStockKey_OnSymbolSunriseNotify(key.Key(), &sunrise), ZI_OK);
    EXPECT_EQ(sunrise, 1);
    EXPECT_EQ(inner, ZI_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(list.records.size(), 1u);
    EXPECT_EQ(service.Symbol("S1").mapTicks[1].nUpdates, 0);
}

// What the service calls back as each record is applied finds the list as the member's vector
// is then: the records applied before it, and room to add its own, which the result counts.
TEST_F(CTickNotifyTest, ACallBackSeesTheListAsTheVectorIs) {
    RTDataArgs records[] = {{1, 59900, 1}, {2, 59950, 2}};
    RTDataArgs other = {7, 0, 0};

    CStockKey2 member;
    Subscribe(member, service);
    std::vector<RTDataArgs*> applied;
    std::vector<size_t> seen;
    service.CallBack(
        Op::Update,
        [&] {
            seen.push_back(applied.size());
            applied.push_back(&other);
        },
        2);
    const bool memberResult = member.OnSymbolTickNotify(records, 2, applied);

    CHostStockKey key;
    Subscribe(key.Object(), service);
    CHostList list;
    std::vector<size_t> listSeen;
    service.CallBack(
        Op::Update,
        [&] {
            listSeen.push_back(list.records.size());
            list.records.push_back(Handle(&other));
        },
        2);
    int result = -1;
    ASSERT_EQ(ZiStockKey_OnSymbolTickNotify(key.Key(), Handle(records), 2, list.List(), &result),
              ZI_OK);
    EXPECT_EQ(listSeen, seen);
    EXPECT_EQ(list.records, Handles(applied));
    EXPECT_EQ(result, memberResult ? 1 : 0);
}

// A list that cannot take a record fails the call as push_back's exception fails the member:
// ZI_E_NOMEMORY, after the same service calls.
TEST_F(CTickNotifyTest, AListWithoutRoomFailsAsTheVectorWould) {
    RTDataArgs records[] = {{1, 59900, 1}, {2, 59950, 2}};
    CHostStockKey key;
    Subscribe(key.Object(), service);
    StartLog();
    CHostList list;
    list.refuse = true;
    int result = -1;
    EXPECT_EQ(ZiStockKey_OnSymbolTickNotify(key.Key(), Handle(records), 2, list.List(), &result),
              ZI_E_NOMEMORY);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(service.Symbol("S1").mapTicks[1].nUpdates, 1);
    EXPECT_EQ(service.Symbol("S1").mapTicks[2].nUpdates, 0);
}

} // namespace
