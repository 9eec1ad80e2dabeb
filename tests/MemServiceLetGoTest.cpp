// The series that the in-memory service counts as let go with their keys: a key's last
// release while it still holds what the host took, told apart from a stock key's own
// give-backs and from a renewal by the calls that come just before.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "memservice/MemService.h"
#include "service/Interfaces.h"
#include "tests/ServiceTest.h"

namespace {

class MemServiceLetGoTest : public ServiceTest {
protected:
    void SetUp() override { service.AddSymbol("A", "Alpha", 2); }
};

// The calls a stock key makes, on raw service objects.
struct Key {
    VUZorodir::IStockKey* key;
    VUZorodir::ISymbolInstantKData* kdata = nullptr;
    void SubscribeKData() {
        key->AddKDataRef(1, 5);
        kdata = key->GetKData(1, 5);
    }
};

TEST_F(MemServiceLetGoTest, CountsWhatAKeyStillHeldAsItWent) {
    struct Case {
        const char* name;
        std::function<void(Key&)> calls; // ends with the key's last release
        std::string letGo;               // "tick 1 x2", "kdata 5 x1", or ""
    };
    const Case cases[] = {
        {"a tick series never given back",
         [](Key& k) {
             k.key->AddTickRef(1);
             k.key->AddTickRef(1);
             k.key->GetTick(1)->Release();
             k.key->Release();
         },
         "tick 1 x2"},
        {"a release walk: the K-line object, then its reference",
         [](Key& k) {
             k.SubscribeKData();
             k.kdata->Release();
             k.key->RemoveKDataRef(1, 5);
             k.key->Release();
         },
         "kdata 5 x1"},
        {"a give-back: the reference, then its object",
         [](Key& k) {
             k.SubscribeKData();
             k.key->RemoveKDataRef(1, 5);
             k.kdata->Release();
             k.key->Release();
         },
         ""},
        {"a walk that another call ended",
         [](Key& k) {
             k.SubscribeKData();
             k.kdata->Release();
             k.key->RemoveKDataRef(1, 5);
             k.key->GetAttr(0);
             k.key->Release();
         },
         ""},
        {"K-line data taken twice, given back once",
         [](Key& k) {
             k.SubscribeKData();
             k.key->AddKDataRef(1, 5);
             k.key->RemoveKDataRef(1, 5);
             k.kdata->Release();
             k.key->Release();
         },
         "kdata 5 x1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long before = service.SeriesLetGoCount();
        Key k{service.GetStockKey("A")};
        c.calls(k);
        const std::vector<zimem::CMemService::SeriesRef> last = service.SeriesLetGo();
        if (c.letGo.empty()) {
            EXPECT_EQ(service.SeriesLetGoCount(), before);
            continue;
        }
        ASSERT_EQ(service.SeriesLetGoCount(), before + 1);
        const zimem::CMemService::SeriesRef& series = last.back();
        EXPECT_EQ(series.strSymbol, "A");
        EXPECT_EQ(std::string(series.bKData ? "kdata " : "tick ") + std::to_string(series.nNumber) +
                      " x" + std::to_string(series.nCount),
                  c.letGo);
    }
}

// A renewal binds the symbol's new key and refreshes its quote, then lets the former go.
TEST_F(MemServiceLetGoTest, AKeyARenewalLetsGoIsNotCounted) {
    struct Case {
        const char* name;
        bool callbackInWalk; // the service calls back inside the former key's release
    };
    for (const Case& c : {Case{"plain", false}, Case{"a callback inside the walk", true}}) {
        SCOPED_TRACE(c.name);
        VUZorodir::IStockKey* former = service.GetStockKey("A");
        former->AddTickRef(1);
        VUZorodir::ISymbolTick* tick = former->GetTick(1);
        VUZorodir::IStockKey* renewed = service.GetStockKey("A");
        renewed->RequestQuote();
        VUZorodir::ISymbolQuote* quote = renewed->GetQuote();
        quote->Update(1);
        if (c.callbackInWalk)
            service.CallBack(zimem::Op::Release, [quote] { quote->GetField(1); });
        tick->Release();
        former->Release();
        EXPECT_EQ(service.SeriesLetGoCount(), 0);
        quote->Release();
        renewed->Release();
    }
    // The same key let go after a call of the host's counts.
    VUZorodir::IStockKey* other = service.GetStockKey("A");
    VUZorodir::IStockKey* key = service.GetStockKey("A");
    key->AddTickRef(1);
    other->GetAttr(0);
    key->Release();
    EXPECT_EQ(service.SeriesLetGoCount(), 1);
    other->Release();
}

TEST_F(MemServiceLetGoTest, KeepsTheLastSixteen) {
    for (int id = 1; id <= 20; ++id) {
        VUZorodir::IStockKey* key = service.GetStockKey("A");
        key->AddTickRef(id);
        key->Release();
    }
    EXPECT_EQ(service.SeriesLetGoCount(), 20);
    const std::vector<zimem::CMemService::SeriesRef> last = service.SeriesLetGo();
    ASSERT_EQ(last.size(), 16u);
    EXPECT_EQ(last.front().nNumber, 5);
    EXPECT_EQ(last.back().nNumber, 20);
}

} // namespace
