#include "testkit/HostTest.h"

#include <sstream>

#include "testkit/ServiceEnvironment.h"

namespace zikit {

namespace {

// Every test program that uses the fixture also fails its run when a service died early.
::testing::Environment* const g_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new CServiceEnvironment);

std::string SeriesText(const zimem::CMemService::SeriesRef& series) {
    std::ostringstream out;
    if (series.bKData)
        out << "K-line data " << series.strSymbol << " at frequency " << series.nNumber << ": "
            << series.nCount << " AddRefKData without its RemoveRefKData";
    else
        out << "tick series " << series.strSymbol << "/" << series.nNumber << ": " << series.nCount
            << " RefTickID without its UnrefTickID";
    return out.str();
}

} // namespace

CHostTest::CHostTest() : m_nDestroyedBefore(zimem::CMemService::DestroyedWithReferences()) {
    static_cast<void>(g_pEnvironment);
}

CHostTest::~CHostTest() {
    EXPECT_TRUE(service.Balanced())
        << "at the end of the test, with the fixture's objects gone, the service's ledger is "
           "not balanced:\n"
        << service.Report();
    const long destroyed = zimem::CMemService::DestroyedWithReferences() - m_nDestroyedBefore;
    if (destroyed != 0)
        ADD_FAILURE() << "an in-memory service was destroyed during this test while references "
                         "were outstanding (a service must outlive every stock key and pool "
                         "manager bound to it); the last one held:\n"
                      << zimem::CMemService::LastDestroyedReport();
}

void CHostTest::TearDown() {
    if (HasFatalFailure() || IsSkipped())
        return;
    ExpectWindowsClosed();
}

void CHostTest::WatchPool(CStockkeyPoolMgr2& pool) {
    m_vecPools.push_back(&pool);
}

void CHostTest::ExpectWindowsClosed(const std::string& when) {
    EXPECT_TRUE(service.Faults().empty())
        << when << ", the service flagged faults (a double release, or a call on a released "
        << "object):\n"
        << service.Report();
    for (const zimem::CMemService::SeriesRef& series : service.SeriesHeld())
        ADD_FAILURE() << when << ", a stock key still holds a subscription: " << SeriesText(series)
                      << " (a subscription taken more often than it was given back, or given "
                         "back from inside a service call, where the library refuses it)";
    for (CStockkeyPoolMgr2* pool : m_vecPools) {
        pool->ReclaimPoolStockKey();
        const int maximum = pool->GetMaxUnusedPoolSize();
        pool->SetMaxUnusedPoolSize(0);
        pool->SetMaxUnusedPoolSize(maximum);
    }
    if (service.Outstanding() == 0)
        return;
    ADD_FAILURE() << when << ", with every watched pool's kept entries and unused store let go, "
                  << "the service still holds references:\n"
                  << service.Report() << Registered()
                  << "Each is a use never given back (AddPoolStockKey without "
                     "DelPoolStockKey), a subscription never ended, a change the library "
                     "refused because it was made from inside a service call (see the "
                     "callbacks above), a stock key of the host's own still alive, or the "
                     "stock keys of a pool that keeps them and is not watched (WatchPool).\n";
}

std::string CHostTest::Registered() const {
    std::ostringstream out;
    for (const auto& symbol : service.Symbols()) {
        for (const CStockkeyPoolMgr2* pool : m_vecPools) {
            CStockKey2* key = pool->GetPoolStockKey(symbol.first.c_str());
            if (!key)
                continue;
            out << "  registered: " << symbol.first << " in a watched pool, with "
                << pool->UseCount(key) << " use(s) not given back (DelPoolStockKey)\n";
        }
    }
    return out.str();
}

} // namespace zikit
