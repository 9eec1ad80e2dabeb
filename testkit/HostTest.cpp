/*
 * Fails a test whose host code leaves references at the in-memory service. A fixture's constructor
 * makes it the running test of its thread, where a CWatchedPool finds it and enters itself in the
 * fixture's pool list. TearDown runs the detailed checks while the host's objects are alive,
 * making watched pools drop what they keep for reuse before it counts what is left; the destructor
 * then tests the final balance. The lists hold bare pointers, so a watched object must outlive
 * these checks or be unwatched first.
 */
#include "testkit/HostTest.h"

#include <algorithm>
#include <sstream>

#include "handles/PoolHandles.h"
#include "testkit/ServiceEnvironment.h"

namespace zikit {

namespace {

// Every test program that uses the fixture also fails its run when a service died early.
::testing::Environment* const g_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new CServiceEnvironment);

// `nNumber` is a frequency when `bKData` is set and a tick id otherwise.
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

// One per thread: a CWatchedPool made on another thread than the fixture's does not find the
// fixture and stays unwatched.
thread_local CHostTest* t_pRunning = nullptr;

} // namespace

CHostTest* CHostTest::Running() noexcept {
    return t_pRunning;
}

// `m_pOuter` takes the previous running test before the body overwrites it, so fixtures alive
// together on one thread must be destroyed in reverse order of construction.
CHostTest::CHostTest()
    : m_nDestroyedBefore(zimem::CMemService::DestroyedWithReferences()), m_nUntakenReported(0),
      m_pOuter(t_pRunning) {
    static_cast<void>(g_pEnvironment);
    t_pRunning = this;
}

// The derived fixture's members are already destroyed here, while `service` still lives and can be
// asked. Its own destruction follows this body, so the count below covers other services that went
// during the test, and Balanced() answers for this one.
CHostTest::~CHostTest() {
    t_pRunning = m_pOuter;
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

// Only a fatal failure or a skip leaves the checks out; after a failed EXPECT they still run.
void CHostTest::TearDown() {
    if (HasFatalFailure() || IsSkipped())
        return;
    ExpectWindowsClosed();
}

void CHostTest::WatchPool(CStockkeyPoolMgr2& pool) {
    m_vecPools.push_back(&pool);
}

// Removes every entry for the pool, so one call is enough even if it was watched twice.
void CHostTest::UnwatchPool(CStockkeyPoolMgr2& pool) noexcept {
    m_vecPools.erase(std::remove(m_vecPools.begin(), m_vecPools.end(), &pool), m_vecPools.end());
}

void CHostTest::WatchHandles(const zihandles::CPoolHandles& handles) {
    m_vecHandles.push_back(&handles);
}

void CHostTest::UnwatchHandles(const zihandles::CPoolHandles& handles) noexcept {
    m_vecHandles.erase(std::remove(m_vecHandles.begin(), m_vecHandles.end(), &handles),
                       m_vecHandles.end());
}

// Only reads the layers: a give-back that waits is reported and goes on waiting.
void CHostTest::ExpectNothingWaits(const std::string& when) {
    for (const zihandles::CPoolHandles* handles : m_vecHandles) {
        if (handles->Waiting() == 0)
            continue;
        ADD_FAILURE() << when << ", " << handles->Waiting()
                      << " give-back(s) still wait in a handles layer: a handle was let go "
                         "from inside a service call, and the layer has made no call since. "
                         "Open a zihandles::CDeferScope around a notification the host "
                         "passes to a stock key itself, so that they are given back as it "
                         "closes. The layer holds:\n"
                      << handles->Describe();
    }
}

// The service's count is a running total, so each call reports just the growth. With 1 reported
// earlier and a total of 3, it reports 2 and stores 3; a repeated call then says nothing.
void CHostTest::ExpectNoUntakenGivenBack(const std::string& when) {
    const long untaken = service.UntakenGivenBack();
    if (untaken == m_nUntakenReported)
        return;
    ADD_FAILURE() << when << ", " << untaken - m_nUntakenReported
                  << " subscription(s) were given back on a stock key that never took them "
                     "(the last: "
                  << service.LastUntakenGivenBack()
                  << "): a renewal (RenewPoolStockKey, DoZQSDataNotify) gave the entry a "
                     "new stock key without the old one's series, and the window's series "
                     "ended with the old one; or a series was given back twice. Subscribe "
                     "again after a renewal, or use the handles (handles/), which do.";
    m_nUntakenReported = untaken;
}

// No check here is fatal, so one call can report several kinds of leftover. The order matters:
// series, untaken give-backs and waiting handles are read first, because the pools' letting go
// changes the books.
void CHostTest::ExpectWindowsClosed(const std::string& when) {
    EXPECT_TRUE(service.Faults().empty())
        << when << ", the service flagged faults (a double release, or a call on a released "
        << "object):\n"
        << service.Report();
    // Read before the pools reclaim, since releasing a stock key's K-line objects can give their
    // references back and would hide a missing RemoveRefKData.
    for (const zimem::CMemService::SeriesRef& series : service.SeriesHeld())
        ADD_FAILURE() << when << ", a stock key still holds a subscription: " << SeriesText(series)
                      << " (a subscription taken more often than it was given back, or given "
                         "back from inside a service call, where the library refuses it)";
    ExpectNoUntakenGivenBack(when);
    ExpectNothingWaits(when);
    for (CStockkeyPoolMgr2* pool : m_vecPools) {
        pool->ReclaimPoolStockKey();
        // A maximum of 0 empties the unused store, including any stock key that reclaiming has
        // just put there; the old value then returns, so a pool set to 8 is at 8 again for the
        // rest of the test.
        const int maximum = pool->GetMaxUnusedPoolSize();
        pool->SetMaxUnusedPoolSize(0);
        pool->SetMaxUnusedPoolSize(maximum);
    }
    if (service.Outstanding() == 0)
        return;
    ADD_FAILURE() << when << ", "
                  << (m_vecPools.empty()
                          ? "with no pool watched (WatchPool, CWatchedPool: the stock keys a "
                            "pool keeps for reuse are reported here as left), "
                          : "with every watched pool's kept entries and unused store let go, ")
                  << "the service still holds references:\n"
                  << service.Report() << Registered()
                  << "Each is a use never given back (AddPoolStockKey without "
                     "DelPoolStockKey), a subscription never ended, a change the library "
                     "refused because it was made from inside a service call (see the "
                     "callbacks above), a stock key of the host's own still alive, or the "
                     "stock keys of a pool that keeps them and is not watched (WatchPool).\n";
}

// Looks up each symbol the service lists in each watched pool, so a symbol registered in two pools
// gives two lines, and the text is empty when nothing is registered.
std::string CHostTest::Registered() const {
    std::ostringstream out;
    for (const auto& symbol : service.Symbols()) {
        for (const CStockkeyPoolMgr2* pool : m_vecPools) {
            CStockKey2* key = pool->GetPoolStockKey(symbol.first.c_str());
            if (!key)
                continue;
            out << "  registered: " << symbol.first << " in a watched pool, with "
                << pool->UseCount(key)
                << " use(s) not given back (DelPoolStockKey, or RemoveQuoteListWithData for "
                   "the uses of a list)\n";
        }
    }
    return out.str();
}

// A pool that is a member of a derived fixture finds that fixture here, because the CHostTest base
// is constructed before the members.
CWatchedPool::CWatchedPool(int maxUnusedPoolSize)
    : CStockkeyPoolMgr2(maxUnusedPoolSize), m_pTest(CHostTest::Running()) {
    if (m_pTest)
        m_pTest->WatchPool(*this);
}

// Uses the test remembered at construction, as another one may be running by now. This body runs
// before the pool manager base is destroyed, so the list does not keep a dead pool.
CWatchedPool::~CWatchedPool() {
    if (m_pTest)
        m_pTest->UnwatchPool(*this);
}

} // namespace zikit
