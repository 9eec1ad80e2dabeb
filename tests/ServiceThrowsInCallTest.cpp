// A service whose call throws (anything but running out of memory) in the middle of a call
// of the library's that asks it for something: the exception reaches the host, and the books
// are left as the headers say, each row's from the same start: what the service still has
// handed out, the series it still counts, the pool's registry, unused store and lists.
// Whatever threw, the object takes calls again afterwards (no call is left marked under way).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pool/StockkeyPoolMgr2.h"
#include "proxy/ProxyRecord.h"
#include "stockkey/StockKey2.h"
#include "tests/PoolInspector.h"
#include "tests/ServiceTest.h"

using VUZorodir::RTDataArgs;
using zimem::Op;

namespace {

struct ServiceFault : std::runtime_error {
    ServiceFault() : std::runtime_error("the service threw") {}
};

// The objects a row's call works on, made the same for every row.
struct Scene {
    explicit Scene(VUZorodir::IVUZorodir& memService) : service(&memService) {}

    VUZorodir::IVUZorodir* service;
    CStockKey2 key;            // S1, quoted, tick series 1 and K-line data 3
    CStockkeyPoolMgr2 pool{1}; // S1 with two uses (one the list's), S3 in the unused store
    std::vector<RTDataArgs*> applied;
    int index1 = -7, index2 = -7;
};

struct Row {
    const char* name;
    Op op;
    int nth; // the call of `op`, from the row's call on, that throws
    std::function<void(Scene&)> call;
    const char* after; // Books() after the call; kStart is the start
};

// Names the row in a failure message.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

const char* const kStart = "held: kdata S1/3 x1, key S1 x2, key S3 x1, quote S1 x2, quote S3 x1, "
                           "tick S1/1 x1; series: tick S1/1 x1, kdata S1/3 x1; pool: S1=2; store: "
                           "S3; lists: 1; proxy: 1; applied: 0; indexes: -7 -7";

class ServiceThrowsInCallTest : public ServiceTest, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override {
        for (const char* id : {"S1", "S2", "S3", "S4"})
            service.AddSymbol(id, id, 2);
        zqproxy::Reset();
        Scene& s = scene.emplace(service);
        ASSERT_TRUE(s.key.Create(&service, "S1", false));
        ASSERT_TRUE(s.key.UpdateQuote());
        ASSERT_TRUE(s.key.RefTickID(1));
        ASSERT_TRUE(s.key.AddRefKData(3));
        ASSERT_TRUE(s.pool.Init(&service));
        ASSERT_TRUE(s.pool.AddPoolStockKey("S1", false, false));
        ASSERT_TRUE(s.pool.AddPoolStockKey("S3", false, false));
        ASSERT_TRUE(s.pool.DelPoolStockKey("S3"));
        ASSERT_EQ(s.pool.AddQuoteListWithData("S1", false, false), 1u);
    }

    void TearDown() override {
        scene.reset();
        ServiceTest::TearDown();
    }

    // What the service has handed out and counts, the pool's books and the call's results,
    // in one line.
    std::string Books() const {
        std::ostringstream out;
        std::map<std::string, long> held; // by name, over the objects of that name
        std::istringstream report(service.Report());
        for (std::string line; std::getline(report, line);) {
            const std::size_t at = line.find("held: "), times = line.rfind(" x");
            if (at != std::string::npos && times != std::string::npos)
                held[line.substr(at + 6, times - at - 6)] += std::stol(line.substr(times + 2));
        }
        out << "held:";
        const char* comma = "";
        for (const auto& object : held) {
            out << comma << " " << object.first << " x" << object.second;
            comma = ",";
        }
        out << "; series:";
        comma = "";
        for (const auto& series : service.SeriesHeld()) {
            out << comma << " " << (series.bKData ? "kdata " : "tick ") << series.strSymbol << "/"
                << series.nNumber << " x" << series.nCount;
            comma = ",";
        }
        const CPoolInspector books(scene->pool);
        out << "; pool:";
        for (const PoolEntryView& entry : books.Entries())
            out << " " << entry.strSymbol << "=" << entry.nUseCount;
        out << "; store:";
        for (const std::string& id : books.UnusedIds())
            out << " " << id;
        out << "; lists:";
        for (const auto& list : books.QuoteLists())
            out << " " << list.first;
        out << "; proxy:";
        for (const auto& list : zqproxy::Lists())
            out << " " << list.first;
        out << "; applied: " << scene->applied.size() << "; indexes: " << scene->index1 << " "
            << scene->index2;
        return out.str();
    }

    std::optional<Scene> scene;
    int m_nCalls = 0;
};

TEST_P(ServiceThrowsInCallTest, PassesTheExceptionOnWithTheBooksAsDocumented) {
    const Row& row = GetParam();
    ASSERT_EQ(Books(), kStart);
    // Counted here: the service runs a copy of the callback each time.
    const int nth = row.nth;
    service.CallBack(
        row.op,
        [this, nth] {
            if (++m_nCalls == nth)
                throw ServiceFault();
        },
        -1);
    EXPECT_THROW(row.call(*scene), ServiceFault);
    service.ClearCallBacks();

    EXPECT_EQ(Books(), row.after);
    EXPECT_TRUE(service.Faults().empty()) << service.Report();
    // Neither is left refusing calls as from inside one of its own.
    EXPECT_TRUE(scene->key.Create(&service, "S2", false));
    EXPECT_TRUE(scene->pool.AddPoolStockKey("S4", false, false));
}

RTDataArgs g_aTicks[] = {{1, 100, 5}, {1, 101, 6}};

const Row kRows[] = {
    // --- CStockKey2: the exception passes on; what the service accepted in the call goes back
    {"CreateGetStockKey", Op::GetStockKey, 1,
     [](Scene& s) { s.key.Create(s.service, "S2", false); },
     "held: key S1 x1, key S3 x1, quote S1 x1, quote S3 x1; series:; pool: S1=2; store: S3; lists: "
     "1; proxy: 1; applied: 0; indexes: -7 -7"},
    {"UpdateQuoteRequestQuote", Op::RequestQuote, 1,
     [](Scene& s) {
         s.key.Create(s.service, "S2", false);
         s.key.UpdateQuote();
     },
     "held: key S1 x1, key S2 x1, key S3 x1, quote S1 x1, quote S3 x1; series:; pool: S1=2; store: "
     "S3; lists: 1; proxy: 1; applied: 0; indexes: -7 -7"},
    {"UpdateQuoteGetQuote", Op::GetQuote, 1,
     [](Scene& s) {
         s.key.Create(s.service, "S2", false);
         s.key.UpdateQuote();
     },
     "held: key S1 x1, key S2 x1, key S3 x1, quote S1 x1, quote S3 x1; series:; pool: S1=2; store: "
     "S3; lists: 1; proxy: 1; applied: 0; indexes: -7 -7"},
    {"UpdateQuoteUpdate", Op::Update, 1, [](Scene& s) { s.key.UpdateQuote(); }, kStart},
    {"RefTickIDAddTickRef", Op::AddTickRef, 1, [](Scene& s) { s.key.RefTickID(5); }, kStart},
    {"RefTickIDGetTick", Op::GetTick, 1, [](Scene& s) { s.key.RefTickID(5); }, kStart},
    {"AddRefKDataAddKDataRef", Op::AddKDataRef, 1, [](Scene& s) { s.key.AddRefKData(7); }, kStart},
    {"AddRefKDataGetKData", Op::GetKData, 1, [](Scene& s) { s.key.AddRefKData(7); }, kStart},
    {"AddRefKDataUpdateHist", Op::UpdateHist, 1, [](Scene& s) { s.key.AddRefKData(7); }, kStart},
    {"UnrefTickIDRemoveTickRef", Op::RemoveTickRef, 1, [](Scene& s) { s.key.UnrefTickID(1); },
     kStart},
    {"RemoveRefKDataRemoveKDataRef", Op::RemoveKDataRef, 1,
     [](Scene& s) { s.key.RemoveRefKData(3); }, kStart},
    {"IsMyID", Op::IsMyID, 1, [](Scene& s) { s.key.IsMyID("S1"); }, kStart},
    {"GetFieldGetField", Op::GetField, 1, [](Scene& s) { s.key.GetField(1); }, kStart},
    {"GetAttrFieldStringGetAttr", Op::GetAttr, 1,
     [](Scene& s) { s.key.GetAttrFieldString(1, 7, -1); }, kStart},
    // The records before the one that threw are applied and listed; the quote waits.
    {"OnSymbolTickNotifySecondTick", Op::Update, 2,
     [](Scene& s) { s.key.OnSymbolTickNotify(g_aTicks, 2, s.applied); },
     "held: kdata S1/3 x1, key S1 x2, key S3 x1, quote S1 x2, quote S3 x1, tick S1/1 x1; series: "
     "tick S1/1 x1, kdata S1/3 x1; pool: S1=2; store: S3; lists: 1; proxy: 1; applied: 1; indexes: "
     "-7 -7"},
    {"OnSymbolTickNotifyQuote", Op::Update, 3,
     [](Scene& s) { s.key.OnSymbolTickNotify(g_aTicks, 2, s.applied); },
     "held: kdata S1/3 x1, key S1 x2, key S3 x1, quote S1 x2, quote S3 x1, tick S1/1 x1; series: "
     "tick S1/1 x1, kdata S1/3 x1; pool: S1=2; store: S3; lists: 1; proxy: 1; applied: 2; indexes: "
     "-7 -7"},
    // The first index is written before the second lookup throws.
    {"OnHistDataChangeNotifySecondIndex", Op::FindIndex, 2,
     [](Scene& s) { s.key.OnHistDataChangeNotify(3, 0, 0, 0, 0, 0, 0, s.index1, s.index2); },
     "held: kdata S1/3 x1, key S1 x2, key S3 x1, quote S1 x2, quote S3 x1, tick S1/1 x1; series: "
     "tick S1/1 x1, kdata S1/3 x1; pool: S1=2; store: S3; lists: 1; proxy: 1; applied: 0; indexes: "
     "-1 -7"},
    {"OnSymbolSunriseNotify", Op::OnSunrise, 1, [](Scene& s) { s.key.OnSymbolSunriseNotify(); },
     kStart},

    // --- CStockkeyPoolMgr2: a failed call leaves the books as running out of memory does
    {"AddPoolStockKeyRegisteredQuote", Op::Update, 1,
     [](Scene& s) { s.pool.AddPoolStockKey("S1", false, false); }, kStart},
    {"AddPoolStockKeyGetStockKey", Op::GetStockKey, 1,
     [](Scene& s) { s.pool.AddPoolStockKey("S2", false, false); }, kStart},
    {"AddPoolStockKeyNewQuote", Op::RequestQuote, 1,
     [](Scene& s) { s.pool.AddPoolStockKey("S2", false, false); }, kStart},
    {"AddPoolStockKeyStoredQuote", Op::Update, 1,
     [](Scene& s) { s.pool.AddPoolStockKey("S3", false, false); }, kStart},
    {"AddPoolStockKeyStoreLookup", Op::GetAttr, 1,
     [](Scene& s) { s.pool.AddPoolStockKey("S2", false, false); }, kStart},
    {"RenewPoolStockKeyGetStockKey", Op::GetStockKey, 1,
     [](Scene& s) { s.pool.RenewPoolStockKey("S1"); }, kStart},
    {"DelPoolStockKeyByStockKey", Op::GetAttr, 1,
     [](Scene& s) { s.pool.DelPoolStockKey(s.pool.GetPoolStockKey("S1")); }, kStart},
    {"Search", Op::GetAttr, 1, [](Scene& s) { s.pool.Search("S2"); }, kStart},
    {"UseCount", Op::GetAttr, 1, [](Scene& s) { s.pool.UseCount(&s.key); }, kStart},
    {"DoZQSDataNotifyWalk", Op::GetAttr, 1,
     [](Scene& s) {
         const std::int16_t group = 0;
         s.pool.DoZQSDataNotify(VUZorodir::kRenewByAttribute, reinterpret_cast<LONG_PTR>(&group));
     },
     kStart},
    // The symbols before keep their new entries.
    {"CheckStockkeySecond", Op::GetStockKey, 2,
     [](Scene& s) { s.pool.CheckStockkey("S2,S4", false); },
     "held: kdata S1/3 x1, key S1 x2, key S2 x1, key S3 x1, quote S1 x2, quote S2 x1, quote S3 x1, "
     "tick S1/1 x1; series: tick S1/1 x1, kdata S1/3 x1; pool: S1=2 S2=1; store: S3; lists: 1; "
     "proxy: 1; applied: 0; indexes: -7 -7"},
    // The uses taken go back (S2 to the store of one, which lets S3 go); the list is ended.
    {"AddPoolStockKeysSecond", Op::GetStockKey, 2,
     [](Scene& s) { s.pool.AddPoolStockKeys("S2,S4", false); },
     "held: kdata S1/3 x1, key S1 x2, key S2 x1, quote S1 x2, quote S2 x1, tick S1/1 x1; series: "
     "tick S1/1 x1, kdata S1/3 x1; pool: S1=2; store: S2; lists: 1; proxy: 1; applied: 0; indexes: "
     "-7 -7"},
    {"AddQuoteListWithDataSecond", Op::GetStockKey, 2,
     [](Scene& s) { s.pool.AddQuoteListWithData("S2,S4", false, false); },
     "held: kdata S1/3 x1, key S1 x2, key S2 x1, quote S1 x2, quote S2 x1, tick S1/1 x1; series: "
     "tick S1/1 x1, kdata S1/3 x1; pool: S1=2; store: S2; lists: 1; proxy: 1; applied: 0; indexes: "
     "-7 -7"},
    // The proxy and the manager hold the new list; S1, which it lost, has its use back.
    {"UpdateQuoteListWithDataSecond", Op::GetStockKey, 2,
     [](Scene& s) { s.pool.UpdateQuoteListWithData(1, "S2,S4", false, false); },
     "held: kdata S1/3 x1, key S1 x2, key S2 x1, key S3 x1, quote S1 x2, quote S2 x1, quote S3 x1, "
     "tick S1/1 x1; series: tick S1/1 x1, kdata S1/3 x1; pool: S1=1 S2=1; store: S3; lists: 1; "
     "proxy: 1; applied: 0; indexes: -7 -7"},
};

INSTANTIATE_TEST_SUITE_P(EachCall, ServiceThrowsInCallTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
