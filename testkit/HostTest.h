/// \file
/// CHostTest: the fixture base of a host's own GoogleTest tests over the in-memory service.
/// It owns the service and a format helper; the derived fixture declares the host's code
/// under test (its windows, boards and pool managers) as its own members, so that they are
/// made after the service and destroyed before it.
///
/// It checks the books twice. In TearDown, while the host's objects are still alive and
/// its windows have closed: no fault, no series still subscribed, none given back on a stock
/// key that never took it, none that a stock key still held as it went (renewals aside), no
/// give-back waiting and no series lost in a watched handles layer, and, once every watched
/// pool has let go of what it keeps for reuse (its kept entries and its unused store),
/// nothing held at the service. Then, in its destructor, once the derived fixture's members
/// are gone: the ledger balanced, and no service destroyed during the test with references
/// outstanding. Each failure names the symbol, the tick id or K-line frequency, and what
/// was left; it is reported at the host test's own file and line, its message opening with
/// the test's name.
///
/// What changes state: WatchPool and UnwatchPool (the pools to let go of; a CWatchedPool
/// calls them itself), WatchHandles and UnwatchHandles, ExpectWindowsClosed and TearDown
/// (they reclaim every watched pool's entries without uses and empty its unused store).
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "memservice/MemFormatHelper.h"
#include "memservice/MemService.h"
#include "pool/StockkeyPoolMgr2.h"

namespace zihandles {
class CPoolHandles;
}

/// The host's test kit: fixtures and checks for a host's tests over the in-memory service.
namespace zikit {

/// A GoogleTest fixture base that checks the service's books while the host's objects are
/// alive and again after they are gone.
///
/// Owns the in-memory service and a format helper, made before the derived fixture's members
/// and destroyed after them. Changes state: WatchPool, UnwatchPool, WatchHandles,
/// UnwatchHandles, and ExpectWindowsClosed and TearDown, which reclaim every watched pool's
/// unused entries and empty its store. The test's thread only; the service's scripted
/// callbacks are the test's. More: testkit/HostTest.h.
class CHostTest : public ::testing::Test {
public:
    /// The test of this thread that is under way (from its construction to its
    /// destruction), or null.
    static CHostTest* Running() noexcept;

    /// A pool manager of the host's that outlives TearDown (a member of the fixture, or of
    /// an object the fixture holds): the checks let go of what it keeps for reuse before
    /// they read the ledger. Watch every such pool that keeps stock keys (an unused store's
    /// maximum other than 0, or kept entries); an unwatched one's stock keys are reported
    /// as left. A watched pool must stay alive until TearDown has run, or be unwatched
    /// before it goes: a CWatchedPool does both by itself.
    void WatchPool(CStockkeyPoolMgr2& pool);
    /// Forgets a watched pool (nothing for one not watched).
    void UnwatchPool(CStockkeyPoolMgr2& pool) noexcept;
    /// A handles layer of the host's (handles/) that outlives TearDown: the checks report
    /// the give-backs that still wait in it (a handle let go from inside a service call
    /// waits for the layer's next call) and the series a renewal around it lost, with what
    /// it holds, before they read the ledger.
    void WatchHandles(const zihandles::CPoolHandles& handles);
    /// Forgets a watched handles layer.
    void UnwatchHandles(const zihandles::CPoolHandles& handles) noexcept;

protected:
    /// Notes how many services were destroyed too early before this test.
    CHostTest();
    /// The end check: the ledger balanced once the derived fixture's members are gone, and
    /// no service destroyed with references outstanding during the test.
    ~CHostTest() override;

    /// The check while the host's objects are alive: ExpectWindowsClosed(), unless the
    /// test was skipped or already stopped on a fatal failure (its windows may be open); a
    /// body that ended by an exception is checked all the same, to name what it left.
    void TearDown() override;

    /// Checks now, as TearDown does, that everything the windows took was given back:
    /// faults, series still subscribed, given back untaken or let go with their stock keys,
    /// what waits or is lost in the watched handles layers, then, after the watched pools have
    /// reclaimed their entries without uses and emptied their unused stores (the maxima stay),
    /// every reference still held at the service. `when` opens each failure message.
    void ExpectWindowsClosed(const std::string& when = "after the windows closed");

    /// The in-memory service; made first and destroyed last.
    zimem::CMemService service;
    /// A format helper whose calls go into the service's call log.
    zimem::CMemFormatHelper format{&service};

private:
    // What the watched pools still register, with their use counts, for the message.
    std::string Registered() const;
    // The give-backs that wait in the watched handles layers, and the series a renewal
    // around them lost.
    void ExpectHandlesSettled(const std::string& when);
    // The subscriptions given back on stock keys that never took them, since last reported.
    void ExpectNoUntakenGivenBack(const std::string& when);
    // The series that stock keys still held as they went, since last reported.
    void ExpectNoSeriesLetGo(const std::string& when);

    std::vector<CStockkeyPoolMgr2*> m_vecPools;
    std::vector<const zihandles::CPoolHandles*> m_vecHandles;
    long m_nDestroyedBefore;
    long m_nUntakenReported;
    long m_nLetGoReported;
    CHostTest* m_pOuter; // the test under way before this one, on this thread
};

/// A pool manager that is watched by the test under way for as long as it lives (see
/// CHostTest::WatchPool): one that is a local of a test body is unwatched as it goes.
///
/// Owns what a CStockkeyPoolMgr2 owns; its construction and destruction change the test's
/// list of watched pools. Threads and callbacks as CStockkeyPoolMgr2's.
class CWatchedPool : public CStockkeyPoolMgr2 {
public:
    /// An empty pool manager with the given maximum of its unused store, watched by the
    /// test of this thread that is under way, if any.
    explicit CWatchedPool(int maxUnusedPoolSize = 0);
    /// Unwatched by the test that watched it.
    ~CWatchedPool();
    CWatchedPool(const CWatchedPool&) = delete;
    CWatchedPool& operator=(const CWatchedPool&) = delete;

private:
    CHostTest* m_pTest;
};

} // namespace zikit
