// A service destroyed before the stock keys and managers bound to it: it reports what was
// still held, counts itself, and the objects still held go on answering from the orphanage,
// so that the host's late calls and releases touch no freed memory (the sanitizer build
// would see them) and still balance there.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "memservice/MemFormatHelper.h"
#include "memservice/MemService.h"
#include "pool/StockkeyPoolMgr2.h"
#include "stockkey/StockKey2.h"

namespace {

using zimem::CMemService;

std::unique_ptr<CMemService> MarketOfOne() {
    std::unique_ptr<CMemService> service(new CMemService());
    service->AddSymbol("2330", "TSMC", 2);
    service->SetQuoteField("2330", 1, 59850);
    return service;
}

// Destroys the service and gives what it wrote to standard error.
std::string DestroyAndCapture(std::unique_ptr<CMemService>& service) {
    testing::internal::CaptureStderr();
    service.reset();
    return testing::internal::GetCapturedStderr();
}

TEST(ServiceDestroyedEarly, ReportsAndCountsWhatIsStillHeld) {
    auto service = MarketOfOne();
    CStockKey2 key;
    ASSERT_TRUE(key.Create(service.get(), "2330", false));
    ASSERT_TRUE(key.UpdateQuote());
    const long destroyed = CMemService::DestroyedWithReferences();
    const long orphaned = CMemService::Orphanage().Outstanding();

    const std::string report = DestroyAndCapture(service);

    EXPECT_EQ(CMemService::DestroyedWithReferences(), destroyed + 1);
    EXPECT_NE(report.find("2 reference(s) outstanding"), std::string::npos) << report;
    EXPECT_NE(report.find("held: key 2330 x1"), std::string::npos) << report;
    EXPECT_NE(report.find("held: quote 2330 x1"), std::string::npos) << report;
    EXPECT_EQ(CMemService::Orphanage().Outstanding(), orphaned + 2);
}

TEST(ServiceDestroyedEarly, StockKeyGoesOnReadingAndGivesBackToTheOrphanage) {
    auto service = MarketOfOne();
    zimem::CMemFormatHelper format;
    const long orphaned = CMemService::Orphanage().Outstanding();
    const std::size_t faults = CMemService::Orphanage().Faults().size();
    {
        CStockKey2 key;
        ASSERT_TRUE(key.Create(service.get(), "2330", false));
        ASSERT_TRUE(key.UpdateQuote());
        DestroyAndCapture(service);

        // The symbol's data went with the objects.
        EXPECT_EQ(key.GetPriceFieldString(&format, 1), "598.50");
        EXPECT_EQ(key.GetAttrFieldString(2, -1, -1), "TSMC");
        EXPECT_TRUE(key.IsMyID("2330"));
        EXPECT_FALSE(key.IsMyID("2317"));
        EXPECT_TRUE(key.RefTickID(1));
        EXPECT_EQ(CMemService::Orphanage().Outstanding(), orphaned + 3);
    }
    EXPECT_EQ(CMemService::Orphanage().Outstanding(), orphaned);
    EXPECT_EQ(CMemService::Orphanage().Faults().size(), faults);
}

TEST(ServiceDestroyedEarly, PoolManagerLetsGoOfEntriesAndStoreSafely) {
    auto service = MarketOfOne();
    service->AddSymbol("2317", "Hon Hai", 2);
    const long orphaned = CMemService::Orphanage().Outstanding();
    {
        CStockkeyPoolMgr2 pool(4);
        ASSERT_TRUE(pool.Init(service.get()));
        ASSERT_TRUE(pool.AddPoolStockKey("2330", false, false));
        ASSERT_TRUE(pool.AddPoolStockKey("2317", false, false));
        ASSERT_TRUE(pool.DelPoolStockKey("2317")); // to the unused store, still bound
        DestroyAndCapture(service);
        EXPECT_EQ(CMemService::Orphanage().Outstanding(), orphaned + 4);
    }
    EXPECT_EQ(CMemService::Orphanage().Outstanding(), orphaned);
}

// After the service is gone, the manager's calls that ask the service itself for nothing
// still work on what it holds, whose objects the orphanage answers for: lookups, uses given
// back, reclamation, the store's maximum, clearing, a list's removal. A new service given by
// Init serves new stock keys, but the unused store still holds the first one's: a use of
// such a symbol takes it from there, still bound to the orphaned key.
TEST(ServiceDestroyedEarly, PoolManagerCallsThatNeedNoServiceStillWork) {
    auto service = MarketOfOne();
    service->AddSymbol("2317", "Hon Hai", 2);
    service->AddSymbol("2454", "MediaTek", 1);
    const long orphaned = CMemService::Orphanage().Outstanding();
    const std::size_t faults = CMemService::Orphanage().Faults().size();
    CMemService second;
    second.AddSymbol("1301", "Formosa", 2);
    {
        CStockkeyPoolMgr2 pool(4);
        ASSERT_TRUE(pool.Init(service.get()));
        ASSERT_TRUE(pool.AddPoolStockKey("2330", false, false));
        ASSERT_TRUE(pool.AddPoolStockKey("2454", true, false));
        const DWORD list = pool.AddQuoteListWithData("2330,2317", false, false);
        ASSERT_NE(list, 0u);
        DestroyAndCapture(service);

        CStockKey2* tsmc = pool.GetPoolStockKey("2330");
        ASSERT_NE(tsmc, nullptr);
        EXPECT_EQ(pool.Search("TSMC"), tsmc);
        EXPECT_EQ(pool.UseCount(tsmc), 2);
        EXPECT_TRUE(pool.DelPoolStockKey(tsmc));
        EXPECT_TRUE(pool.RemoveQuoteListWithData(list)); // 2330 and 2317 to the store
        EXPECT_TRUE(pool.DelPoolStockKey("2454"));
        pool.ReclaimPoolStockKey();
        pool.SetMaxUnusedPoolSize(2); // keeps 2454 and 2317, lets the oldest, 2330, go
        EXPECT_EQ(pool.GetPoolStockKey("2330"), nullptr);

        ASSERT_TRUE(pool.Init(&second));
        ASSERT_TRUE(pool.AddPoolStockKey("1301", false, false));
        EXPECT_EQ(pool.GetPoolStockKey("1301")->GetAttrFieldString(2, -1, -1), "Formosa");
        ASSERT_TRUE(pool.AddPoolStockKey("2317", false, false));
        EXPECT_EQ(pool.GetPoolStockKey("2317")->GetAttrFieldString(2, -1, -1), "Hon Hai");
        EXPECT_EQ(second.Calls(zimem::Op::GetStockKey), 1); // 1301 alone
        pool.ClearPoolStockKey();
        EXPECT_EQ(CMemService::Orphanage().Outstanding(), orphaned);
    }
    EXPECT_TRUE(second.Balanced()) << second.Report();
    EXPECT_EQ(CMemService::Orphanage().Faults().size(), faults);
}

TEST(ServiceDestroyedEarly, DoubleReleaseAfterwardsIsFlaggedInTheOrphanage) {
    auto service = MarketOfOne();
    VUZorodir::IStockKey* key = service->GetStockKey("2330");
    ASSERT_NE(key, nullptr);
    const std::size_t faults = CMemService::Orphanage().Faults().size();
    DestroyAndCapture(service);

    key->Release();
    key->Release();
    ASSERT_EQ(CMemService::Orphanage().Faults().size(), faults + 1);
    EXPECT_EQ(CMemService::Orphanage().Faults().back(), "double release of key 2330");
}

TEST(ServiceDestroyedEarly, BalancedServiceGoesQuietly) {
    auto service = MarketOfOne();
    {
        CStockKey2 key;
        ASSERT_TRUE(key.Create(service.get(), "2330", false));
        ASSERT_TRUE(key.UpdateQuote());
    }
    const long destroyed = CMemService::DestroyedWithReferences();
    EXPECT_EQ(DestroyAndCapture(service), "");
    EXPECT_EQ(CMemService::DestroyedWithReferences(), destroyed);
}

} // namespace
