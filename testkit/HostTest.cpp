/*
 * Checks in two passes that a test gave back all it took from the in-memory service. The
 * constructor notes the count of services destroyed too early and makes the fixture the thread's
 * running test, which is how a CWatchedPool finds where to register. TearDown leads to
 * ExpectWindowsClosed, which reads series and handles layers first, then empties the watched
 * pools, and only then looks at what is outstanding. The destructor checks the ledger again once
 * the derived members are gone. Failures are non-fatal, so one run can name several leftovers.
 */
#include "testkit/HostTest.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "handles/PoolHandles.h"
#include "testkit/ServiceEnvironment.h"

namespace zikit {

namespace {

// Every test program that uses the fixture also fails its run when a service died early.
::testing::Environment* const g_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new CServiceEnvironment);

// Words one series for the middle of a failure message. Two uncancelled references to tick 3 of A
// read "tick series A/3: 2 RefTickID without its UnrefTickID".
std::string SeriesText(const zimem::CMemService::SeriesRef& series) {
    std::ostringstream out;
    if (series.bKData)
        out << "K-line data " << series.strSymbol << " at frequency " << series.nNumber << ": "
            << series.nCount << " AddRefKData without its RemoveRefKData";
    else
        out << "tick series " << series.strSymbol << "/" << series.nNumber << ": " << series.nCount
            << " RefTickID without its UnrefTickID";
    // A false result the host did not follow up: the reference was taken all the same.
    if (series.nBare > 0)
        out << "; " << series.nBare << " of them the service took without giving the series "
            << "object, where " << (series.bKData ? "AddRefKData" : "RefTickID")
            << " gave false and " << (series.bKData ? "SubscribeKData" : "SubscribeTickID")
            << " tells kReferenceOnly: give such a reference back with "
            << (series.bKData ? "RemoveRefKData" : "UnrefTickID");
    return out.str();
}

thread_local CHostTest* t_pRunning = nullptr;

// A failure of the kit's is the host test's: GoogleTest reports it at the test's own file
// and line, and the message opens with the test's name. Without a test under way (a check
// run from elsewhere), at the kit's own line.
const ::testing::TestInfo* TestUnderWay() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // A test without a file counts as none, so TestFile, TestLine and TestName fall back together
    // and never mix a test's name with the kit's location.
    return test && test->file() ? test : nullptr;
}
const char* TestFile() {
    return TestUnderWay() ? TestUnderWay()->file() : __FILE__;
}
int TestLine() {
    return TestUnderWay() ? TestUnderWay()->line() : __LINE__;
}
std::string TestName() {
    const ::testing::TestInfo* test = TestUnderWay();
    return test ? std::string(test->test_suite_name()) + "." + test->name() + ": " : "";
}
// A macro because ADD_FAILURE_AT takes its message through a stream that the caller goes on
// writing to. It does not return from the function, so the checks after it still run.
#define ZIKIT_ADD_FAILURE() ADD_FAILURE_AT(TestFile(), TestLine()) << TestName()

// Whether the test's body ended by an exception, which GoogleTest caught and reported as a
// fatal failure of no location.
bool BodyThrew() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test)
        return false;
    const ::testing::TestResult& result = *test->result();
    for (int i = 0; i < result.total_part_count(); ++i) {
        const ::testing::TestPartResult& part = result.GetTestPartResult(i);
        // A failed ASSERT carries a file name and so does not match. The text singles out the
        // body, since GoogleTest words an exception from SetUp differently.
        if (part.fatally_failed() && !part.file_name() &&
            std::strstr(part.message(), " thrown in the test body."))
            return true;
    }
    return false;
}

// Whether callbacks ran inside the calls a notification passed to a stock key makes.
bool CalledBackInsideNotifications(const zimem::CMemService& service) {
    // Only a hint for the closing message: it tells that callbacks ran inside one of these
    // operations, not that they caused what is left.
    for (zimem::Op op : {zimem::Op::Update, zimem::Op::UpdateRT, zimem::Op::UpdateHist,
                         zimem::Op::OnMinData, zimem::Op::FindIndex, zimem::Op::OnSunrise}) {
        if (service.CallBacksRun(op) > 0)
            return true;
    }
    return false;
}

} // namespace

CHostTest* CHostTest::Running() noexcept {
    return t_pRunning;
}

CHostTest::CHostTest()
    : m_nDestroyedBefore(zimem::CMemService::DestroyedWithReferences()), m_nUntakenReported(0),
      m_nLetGoReported(0), m_pOuter(t_pRunning) {
    // Nothing else reads the constant; this use keeps compilers from warning about it.
    static_cast<void>(g_pEnvironment);
    // Set before the derived fixture's members are built, so that a CWatchedPool among them
    // already finds this test.
    t_pRunning = this;
}

// Runs after the derived members are destroyed but before the service is, so the ledger can still
// be read. GoogleTest deletes the fixture before it ends the test, so failures added here still
// count against that test.
CHostTest::~CHostTest() {
    t_pRunning = m_pOuter;
    if (!service.Balanced())
        ZIKIT_ADD_FAILURE()
            << "at the end of the test, with the fixture's objects gone, the service's ledger is "
               "not balanced:\n"
            << service.Report();
    // The fixture's own service is still alive here, so the difference covers only other services.
    // With 2 noted at construction and 3 now, one went too early during this test.
    const long destroyed = zimem::CMemService::DestroyedWithReferences() - m_nDestroyedBefore;
    if (destroyed != 0)
        ZIKIT_ADD_FAILURE()
            << "an in-memory service was destroyed during this test while references "
               "were outstanding (a service must outlive every stock key and pool "
               "manager bound to it); the last one held:\n"
            << zimem::CMemService::LastDestroyedReport();
}

void CHostTest::TearDown() {
    if (IsSkipped())
        return;
    // Non-fatal failures do not stop the check. After a fatal one without an exception only the
    // destructor's check remains.
    if (!HasFatalFailure())
        ExpectWindowsClosed();
    else if (BodyThrew())
        ExpectWindowsClosed("after the test body ended by an exception");
}

void CHostTest::WatchPool(CStockkeyPoolMgr2& pool) {
    m_vecPools.push_back(&pool);
}

void CHostTest::UnwatchPool(CStockkeyPoolMgr2& pool) noexcept {
    // Removes every occurrence, so a pool watched twice is forgotten by one call; for a pool not
    // in the list the erased range is empty.
    m_vecPools.erase(std::remove(m_vecPools.begin(), m_vecPools.end(), &pool), m_vecPools.end());
}

void CHostTest::WatchHandles(const zihandles::CPoolHandles& handles) {
    m_vecHandles.push_back(&handles);
}

void CHostTest::UnwatchHandles(const zihandles::CPoolHandles& handles) noexcept {
    m_vecHandles.erase(std::remove(m_vecHandles.begin(), m_vecHandles.end(), &handles),
                       m_vecHandles.end());
}

void CHostTest::ExpectHandlesSettled(const std::string& when) {
    // Only reads the layers. The two conditions are independent, so one layer can give two
    // failures.
    for (const zihandles::CPoolHandles* handles : m_vecHandles) {
        if (handles->Waiting() != 0)
            ZIKIT_ADD_FAILURE()
                << when << ", " << handles->Waiting()
                << " give-back(s) still wait in a handles layer: a handle was let go from inside "
                   "a service call, and the layer has made no call since. Open a "
                   "zihandles::CDeferScope around a notification the host passes to a stock key "
                   "itself, so that they are given back as it closes. The layer holds:\n"
                << handles->Describe();
        if (handles->Lost() != 0)
            ZIKIT_ADD_FAILURE()
                << when << ", " << handles->Lost()
                << " series with handles in a handles layer are lost: a renewal made on the pool "
                   "around the layer (RenewPoolStockKey, DoZQSDataNotify) gave the symbol a new "
                   "stock key without them, or the stock key refused them, and their windows get "
                   "no ticks. Call the layer's Resync after a change made around it, or renew "
                   "through the layer (Renew, Notify). The layer holds:\n"
                << handles->Describe();
    }
}

void CHostTest::ExpectNoSeriesLetGo(const std::string& when) {
    const long total = service.SeriesLetGoCount();
    const std::vector<zimem::CMemService::SeriesRef> last = service.SeriesLetGo();
    // Number of the oldest entry still listed, counting from 0 over all series let go. With a
    // total of 10 and 4 listed, it is 6; if 3 were reported earlier, numbers 3 to 5 can only be
    // counted, and 6 to 9 are named.
    const long first = total - static_cast<long>(last.size());
    if (first > m_nLetGoReported)
        ZIKIT_ADD_FAILURE() << when << ", " << first - m_nLetGoReported
                            << " subscription(s) were let go with their stock keys before "
                               "those below";
    // Starts past what was reported before: with 8 of those 10 reported, i begins at 8 and reads
    // last[2].
    for (long i = std::max(first, m_nLetGoReported); i < total; ++i)
        ZIKIT_ADD_FAILURE()
            << when << ", a stock key was let go while it still held a subscription: "
            << SeriesText(last[static_cast<std::size_t>(i - first)])
            << " (the stock key went, with a window's last use given back, a store trimmed, a "
               "clear or its pool, while a window still held the series: give every series "
               "back, UnrefTickID or RemoveRefKData, before the window's last use; the handles "
               "do)";
    m_nLetGoReported = total;
}

void CHostTest::ExpectNoUntakenGivenBack(const std::string& when) {
    const long untaken = service.UntakenGivenBack();
    // Compares with the mark of the last report, so TearDown stays silent about what an explicit
    // ExpectWindowsClosed in the test body already told.
    if (untaken == m_nUntakenReported)
        return;
    ZIKIT_ADD_FAILURE() << when << ", " << untaken - m_nUntakenReported
                        << " subscription(s) were given back on a stock key that never took them "
                           "(the last: "
                        << service.LastUntakenGivenBack()
                        << "): a renewal (RenewPoolStockKey, DoZQSDataNotify) gave the entry a "
                           "new stock key without the old one's series, and the window's series "
                           "ended with the old one; or a series was given back twice. Subscribe "
                           "again after a renewal, or use the handles (handles/), which do.";
    m_nUntakenReported = untaken;
}

void CHostTest::ExpectWindowsClosed(const std::string& when) {
    if (!service.Faults().empty())
        ZIKIT_ADD_FAILURE()
            << when << ", the service flagged faults (a double release, or a call on a released "
            << "object):\n"
            << service.Report();
    // Must come before the pools are emptied: a stored stock key that goes takes its series with
    // it, and the series would no longer show as held.
    for (const zimem::CMemService::SeriesRef& series : service.SeriesHeld())
        ZIKIT_ADD_FAILURE() << when
                            << ", a stock key still holds a subscription: " << SeriesText(series)
                            << " (a subscription taken more often than it was given back, or given "
                               "back from inside a service call, where the library refuses it)";
    ExpectNoUntakenGivenBack(when);
    ExpectNoSeriesLetGo(when);
    ExpectHandlesSettled(when);
    for (CStockkeyPoolMgr2* pool : m_vecPools) {
        // Reclaiming can move stock keys into the unused store, so it comes before the store is
        // emptied; the other way round they would stay there and be reported as outstanding.
        pool->ReclaimPoolStockKey();
        const int maximum = pool->GetMaxUnusedPoolSize();
        // A maximum of 0 drops what is stored. The next call puts the pool's own maximum back, so
        // a test may go on using the pool after a check in its body.
        pool->SetMaxUnusedPoolSize(0);
        pool->SetMaxUnusedPoolSize(maximum);
    }
    // The stored stock keys that still held series went just now: named above as held.
    m_nLetGoReported = service.SeriesLetGoCount();
    if (service.Outstanding() == 0)
        return;
    ZIKIT_ADD_FAILURE()
        << when << ", "
        << (m_vecPools.empty() ? "with no pool watched (WatchPool, CWatchedPool: the stock keys a "
                                 "pool keeps for reuse are reported here as left), "
                               : "with every watched pool's kept entries and unused store let go, ")
        << "the service still holds references:\n"
        << service.Report() << Registered()
        << "Each is a use never given back (AddPoolStockKey without "
           "DelPoolStockKey), a subscription never ended, a change the library "
           "refused because it was made from inside a service call (see the "
           "callbacks above), a stock key of the host's own still alive, or the "
           "stock keys of a pool that keeps them and is not watched (WatchPool).\n"
        << (CalledBackInsideNotifications(service)
                ? "Callbacks ran inside the calls of a notification (see above): a "
                  "window closed from inside a notification the host passed to a "
                  "stock key (OnSymbolTickNotify, OnSymbolQuoteNotify...) is refused "
                  "there (its UnrefTickID, and DelPoolStockKey of the last use), and "
                  "a handle let go there waits for its layer's next call. Close the "
                  "window after the notification returns, or open a "
                  "zihandles::CDeferScope around the notification, so that handles "
                  "are given back as it closes (and give the layer to "
                  "WatchHandles).\n"
                : "");
}

// Asks every watched pool for each name in the service's symbol map. An entry registered under
// another text, such as an alias, may therefore be missing from the message, although the ledger
// report still shows its references.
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

// The test is remembered rather than looked up again, so the destructor unwatches at the same test
// even if another is running by then. The pool must be destroyed before that test is. Without a
// running test the pointer is null and the pool goes unwatched.
CWatchedPool::CWatchedPool(int maxUnusedPoolSize)
    : CStockkeyPoolMgr2(maxUnusedPoolSize), m_pTest(CHostTest::Running()) {
    if (m_pTest)
        m_pTest->WatchPool(*this);
}

// This body runs before the base destructor, so the test's list never holds a pool that is already
// being torn down.
CWatchedPool::~CWatchedPool() {
    if (m_pTest)
        m_pTest->UnwatchPool(*this);
}

} // namespace zikit
