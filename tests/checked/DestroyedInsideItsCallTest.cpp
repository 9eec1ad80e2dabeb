// Destroying a stock key or a pool manager from inside one of its own calls (from a service
// callback under it) breaks their contract: the call would go on in freed memory. A checked
// build stops there, naming the call; an unchecked build keeps no trace, so these skip there.
#include <cstdint>

#include <gtest/gtest.h>

#include "memservice/MemFormatHelper.h"
#include "memservice/MemService.h"
#include "pool/StockkeyPoolMgr2.h"
#include "stockkey/StockKey2.h"
#include "tests/CheckedBuild.h"
#include "tests/ServiceTest.h"

namespace {

class DestroyedInsideItsCallTest : public ServiceTest {
protected:
    void SetUp() override {
        service.AddSymbol("A", "Alpha", 2);
        service.AddSymbol("B", "Beta", 2);
    }
};

TEST_F(DestroyedInsideItsCallTest, APoolManagerStopsNamingTheCall) {
    SKIP_UNLESS_CHECKED();
    EXPECT_DEATH(
        {
            auto* pool = new CStockkeyPoolMgr2(4);
            pool->Init(&service);
            service.CallBack(zimem::Op::GetStockKey, [pool] { delete pool; });
            pool->AddPoolStockKey("A", false, false);
        },
        "CStockkeyPoolMgr2 destroyed from inside its own call AddPoolStockKey");
}

TEST_F(DestroyedInsideItsCallTest, AStockKeyStopsNamingTheCall) {
    SKIP_UNLESS_CHECKED();
    EXPECT_DEATH(
        {
            auto* key = new CStockKey2();
            key->Create(&service, "A", false);
            service.CallBack(zimem::Op::AddTickRef, [key] { delete key; });
            key->RefTickID(1);
        },
        "CStockKey2 destroyed from inside its own call RefTickID");
}

TEST_F(DestroyedInsideItsCallTest, AnotherObjectMayGoFromInsideTheCall) {
    // A copy of the manager, or another stock key, is not the one whose call is under way.
    CStockkeyPoolMgr2 pool(4);
    pool.Init(&service);
    auto* copy = new CStockkeyPoolMgr2(pool);
    auto* other = new CStockKey2();
    other->Create(&service, "B", false);
    service.CallBack(zimem::Op::GetStockKey, [&] {
        delete copy;
        delete other;
    });
    EXPECT_TRUE(pool.AddPoolStockKey("A", false, false));
    EXPECT_EQ(service.CallBacksRun(zimem::Op::GetStockKey), 1);
    EXPECT_TRUE(pool.DelPoolStockKey("A"));
}

// A getter holds nothing across its one service call, and what is called from inside it is
// not refused: the host may end the stock key there (here its format helper, whose FindSpread
// destroys it), and the checked build lets it, as it checks getters for threads alone.
class DestroyingFormatHelper : public zimem::CMemFormatHelper {
public:
    using CMemFormatHelper::CMemFormatHelper;
    std::int32_t FindSpread(const VUZorodir::StockAttr* attr, std::int32_t price,
                            std::int32_t* spread) override {
        const std::int32_t found = CMemFormatHelper::FindSpread(attr, price, spread);
        delete pKey;
        pKey = nullptr;
        return found;
    }
    CStockKey2* pKey = nullptr;
};

TEST_F(DestroyedInsideItsCallTest, AStockKeyMayGoFromInsideAGetter) {
    service.SetQuoteField("A", 1, 59850);
    DestroyingFormatHelper destroying(&service);
    destroying.pKey = new CStockKey2();
    CStockKey2* key = destroying.pKey;
    ASSERT_TRUE(key->Create(&service, "A", false));
    ASSERT_TRUE(key->UpdateQuote());
    EXPECT_EQ(key->GetPriceFieldString(&destroying, 1), "598.50");
    EXPECT_EQ(destroying.pKey, nullptr);
}

} // namespace
