// CSimulator: one simulated trading session over the in-memory service: a market, a pool
// manager with the simulator's books of it, and a front end of windows and watchlists. It
// keeps the session's clock and runs the options' timetable (trades every second, repaints,
// list edits, history corrections, minute data, service-wide messages, reclamation, a
// sunrise at each new trading day); at the end it tears everything down and gathers each
// part's section of the report, the ledger read after tear-down among them.
//
// Owns the market, the pool client (with the pool manager), the front end, the format
// helper and the counters; the service is the caller's, must be new, and must outlive the
// simulator. Start, Step and Finish call the library; Run does all three.
#pragma once

#include <chrono>
#include <functional>

#include "memservice/MemFormatHelper.h"
#include "sim/session/FrontEnd.h"
#include "sim/session/Market.h"
#include "sim/session/OpCounts.h"
#include "sim/session/PoolClient.h"
#include "sim/session/SimOptions.h"
#include "sim/session/SimReport.h"

namespace zimem {
class CMemService;
}

namespace zisim {

class CSimulator {
public:
    CSimulator(zimem::CMemService& service, const SimOptions& options);
    ~CSimulator();
    CSimulator(const CSimulator&) = delete;
    CSimulator& operator=(const CSimulator&) = delete;

    // Opens the windows and registers the watchlists.
    void Start();
    // One simulated second; false once the session's time is up.
    bool Step();
    // Closes every window, removes every watchlist, destroys the pool manager, then reads
    // the ledger. The simulator calls nothing more after it.
    SimReport Finish();
    // Called after each simulated second with the seconds done and the session's seconds.
    using Progress = std::function<void(int done, int total)>;
    // Start, every Step, Finish; `progress` hears how far it got.
    SimReport Run(const Progress& progress = Progress());

    int Second() const { return m_nSecond; }
    int Seconds() const { return m_nSeconds; }
    const CPoolClient& Pool() const { return m_pool; }
    const CMarket& Market() const { return m_market; }
    const CFrontEnd& FrontEnd() const { return m_frontEnd; }
    const COpCounts& Counts() const { return m_counts; }

private:
    // Starts the clock of the set-up and the memory peaks of this run.
    static std::chrono::steady_clock::time_point StartSetUp();

    SimOptions m_options;
    std::chrono::steady_clock::time_point m_created; // before the market is made
    double m_dSetupSeconds;
    zimem::CMemFormatHelper m_format;
    COpCounts m_counts;
    CMarket m_market;
    CPoolClient m_pool;
    CFrontEnd m_frontEnd;
    int m_nSecond;
    int m_nSeconds;
    bool m_bStarted;
    bool m_bFinished;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace zisim
