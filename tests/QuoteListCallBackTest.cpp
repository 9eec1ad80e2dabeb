// The list calls made from inside a call of one of the pool's stock keys: the host passed a
// notification to it, and the service calls back under it. A list call that would give back
// that stock key's last use is refused whole, so that nothing is left half done with a use
// that nothing gives back; every other list call takes effect. Either way every use can be
// given back afterwards.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "proxy/ProxyRecord.h"
#include "tests/PoolInspector.h"
#include "tests/PoolTest.h"
#include "tests/StockKeyNotifications.h"

using zimem::Op;

namespace {

class QuoteListCallBackTest : public PoolTest {
protected:
    void TearDown() override {
        service.ClearCallBacks();
        PoolTest::TearDown();
    }

    // Every entry's use count, in symbol order: "A:1 C:1".
    static std::string CountsOf(const CStockkeyPoolMgr2& pool) {
        std::string counts;
        for (const PoolEntryView& entry : CPoolInspector(pool).Entries())
            counts += (counts.empty() ? "" : " ") + entry.strSymbol + ":" +
                      std::to_string(entry.nUseCount);
        return counts;
    }

    // The functions the proxy was asked for since call `from`: "ZQAddQuote ZQRemoveQuote".
    static std::string ProxyCallsSince(std::size_t from) {
        std::string names;
        const std::vector<zqproxy::ProxyCall> calls = zqproxy::Calls();
        for (std::size_t i = from; i < calls.size(); ++i)
            names += (names.empty() ? "" : " ") + calls[i].strFunction;
        return names;
    }
};

TEST_F(QuoteListCallBackTest, ListCallsFromInsideAStockKeysNotification) {
    VUZorodir::RTDataArgs records[2] = {{1, 59900, 12}, {2, 59900, 12}};
    const std::vector<StockKeyNotification> notifications = StockKeyNotifications(records);
    const long kNoResult = -1; // a call that gives nothing
    typedef std::function<long(CStockkeyPoolMgr2&)> Call;
    const Call remove = [](CStockkeyPoolMgr2& p) { return p.RemoveQuoteListWithData(1); };
    const Call updateLosingA = [](CStockkeyPoolMgr2& p) {
        return p.UpdateQuoteListWithData(1, "C,D", true, false);
    };
    const Call updateKeepingA = [](CStockkeyPoolMgr2& p) {
        return p.UpdateQuoteListWithData(1, "A,D", true, false);
    };
    const Call add = [](CStockkeyPoolMgr2& p) {
        return static_cast<long>(p.AddQuoteListWithData("A,D", true, false));
    };
    const Call addPoolStockKeys = [](CStockkeyPoolMgr2& p) {
        return p.AddPoolStockKeys("A,D", false);
    };
    const Call checkStockkey = [=](CStockkeyPoolMgr2& p) {
        p.CheckStockkey("A,D", false);
        return kNoResult;
    };
    const Call updateStocksData = [=](CStockkeyPoolMgr2& p) {
        p.UpdateStocksData(5, "A,C");
        return kNoResult;
    };
    struct ListCall {
        const char* name;
        const Call& call;
        const char* list;   // the list the pool holds, as number 1
        int windowUses;     // uses of A from outside the list ("+1")
        long result;        // 0: refused, which must change nothing
        const char* during; // the use counts right after the notification
        const char* proxy;  // what the call asked of the proxy
        const char* left;   // once the pool's lists and the window's uses are given back
    };
    const ListCall calls[] = {
        {"remove", remove, "A,C", 0, 0, "A:1 C:1", "", ""},
        {"remove, A twice", remove, "A,A,C", 0, 0, "A:2 C:1", "", ""},
        {"remove, A twice, +1", remove, "A,A,C", 1, 1, "A:1", "ZQRemoveQuote", ""},
        {"remove, +1", remove, "A,C", 1, 1, "A:1", "ZQRemoveQuote", ""},
        {"update losing A", updateLosingA, "A,C", 0, 0, "A:1 C:1", "", ""},
        {"update losing A, +1", updateLosingA, "A,C", 1, 1, "A:1 C:1 D:1", "ZQUpdateQuote", ""},
        {"update keeping A", updateKeepingA, "A,C", 0, 1, "A:1 D:1", "ZQUpdateQuote", ""},
        {"add", add, "A,C", 0, 2, "A:2 C:1 D:1", "ZQAddQuote", ""},
        {"AddPoolStockKeys", addPoolStockKeys, "A,C", 0, 1, "A:2 C:1 D:1",
         "ZQAddQuote ZQRemoveQuote", "A:1 D:1"},
        {"CheckStockkey", checkStockkey, "A,C", 0, kNoResult, "A:1 C:1 D:1", "", "D:1"},
        {"UpdateStocksData", updateStocksData, "A,C", 0, kNoResult, "A:1 C:1", "ZQUpdateData", ""},
    };
    for (const StockKeyNotification& notification : notifications) {
        for (const ListCall& c : calls) {
            SCOPED_TRACE(std::string(notification.name) + ", " + c.name);
            zqproxy::Reset();
            {
                CStockkeyPoolMgr2 pool(0); // keeps nothing: what it lets go is destroyed
                ASSERT_TRUE(pool.Init(&service));
                ASSERT_EQ(pool.AddQuoteListWithData(c.list, true, false), 1u);
                for (int i = 0; i < c.windowUses; ++i)
                    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
                CStockKey2* key = pool.GetPoolStockKey("A");
                ASSERT_TRUE(key->RefTickID(1));
                ASSERT_TRUE(key->RefTickID(2));
                ASSERT_TRUE(key->AddRefKData(5));
                const std::vector<PoolEntryView> entries = CPoolInspector(pool).Entries();
                const std::map<unsigned long, std::string> lists =
                    CPoolInspector(pool).QuoteLists();
                const std::map<DWORD, std::string> proxyLists = zqproxy::Lists();
                const std::size_t proxyCalls = zqproxy::Calls().size();
                const long callBacks = service.CallBacksRun();

                long result = kNoResult - 1;
                service.CallBack(
                    notification.op, [&] { result = c.call(pool); }, 1, "A");
                notification.call(*key);
                service.ClearCallBacks();
                ASSERT_EQ(service.CallBacksRun(), callBacks + 1);

                if (c.result != kNoResult) {
                    EXPECT_EQ(result, c.result);
                }
                EXPECT_EQ(CountsOf(pool), c.during);
                EXPECT_EQ(ProxyCallsSince(proxyCalls), c.proxy);
                EXPECT_EQ(pool.GetPoolStockKey("A"), key);
                if (c.result == 0) {
                    // Refused: the very same books.
                    const std::vector<PoolEntryView> after = CPoolInspector(pool).Entries();
                    EXPECT_EQ(after.size(), entries.size());
                    for (std::size_t i = 0; i < after.size() && i < entries.size(); ++i) {
                        EXPECT_EQ(after[i].strSymbol, entries[i].strSymbol);
                        EXPECT_EQ(after[i].nUseCount, entries[i].nUseCount);
                        EXPECT_EQ(after[i].pStockKey, entries[i].pStockKey);
                    }
                    EXPECT_EQ(CPoolInspector(pool).QuoteLists(), lists);
                    EXPECT_EQ(zqproxy::Lists(), proxyLists);
                }

                // Every list the pool holds removes with all its uses, then the window's
                // uses and the ones the call took go back, which leaves nothing bound.
                for (const auto& list : CPoolInspector(pool).QuoteLists())
                    EXPECT_TRUE(pool.RemoveQuoteListWithData(list.first)) << list.second;
                EXPECT_TRUE(zqproxy::Lists().empty());
                for (int i = 0; i < c.windowUses; ++i)
                    EXPECT_TRUE(pool.DelPoolStockKey("A"));
                EXPECT_EQ(CountsOf(pool), c.left);
                for (const PoolEntryView& entry : CPoolInspector(pool).Entries()) {
                    for (int i = 0; i < entry.nUseCount; ++i)
                        EXPECT_TRUE(pool.DelPoolStockKey(entry.strSymbol.c_str()));
                }
                EXPECT_TRUE(CPoolInspector(pool).Symbols().empty());
                EXPECT_EQ(service.Outstanding(), 0) << service.Report();
            }
            EXPECT_TRUE(service.Balanced()) << service.Report();
        }
    }
}

} // namespace
