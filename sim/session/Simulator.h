// CSimulator: one simulated trading session over the in-memory service: a market, a pool
// manager with the simulator's books of it, and a front end of windows and watchlists. It
// keeps the session's clock and runs the options' timetable (trades every second, repaints,
// list edits, history corrections, minute data, service-wide messages, reclamation, a
// sunrise at each new trading day); at the end it tears everything down and gathers each
// part's section of the report, the ledger read after tear-down among them.
//
// Owns the market, the host's side (the pool client with the pool manager, or the host that
// a HostMaker makes), the front end, the format helper and the counters; the service and the
// meter are the caller's, the service must be new, and both must outlive the simulator.
// Start, Step and Finish call the host's side; Run does all three.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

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

// What a host's side of a session is made of.
struct HostParts {
    zimem::CMemService& service;
    CMarket& market;
    COpCounts& counts;
    VUZorodir::IFormatHelper& format;
    ISpanMeter* meter;
};
using HostMaker = std::function<std::unique_ptr<ISessionHost>(const HostParts& parts)>;

class CSimulator {
public:
    // The library's session: the pool client. A meter hears the timed calls.
    CSimulator(zimem::CMemService& service, const SimOptions& options, ISpanMeter* meter = nullptr);
    // The same session with the host's side that `make` makes.
    CSimulator(zimem::CMemService& service, const SimOptions& options, const HostMaker& make,
               ISpanMeter* meter = nullptr);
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
    // The pool client; only for the library's session.
    const CPoolClient& Pool() const { return *m_pPoolClient; }
    const CMarket& Market() const { return m_market; }
    const CFrontEnd& FrontEnd() const { return m_frontEnd; }
    const COpCounts& Counts() const { return m_counts; }
    const zimem::CMemFormatHelper& Format() const { return m_format; }

private:
    // Starts the clock of the set-up and the memory peaks of this run.
    static std::chrono::steady_clock::time_point StartSetUp();

    SimOptions m_options;
    std::chrono::steady_clock::time_point m_created; // before the market is made
    double m_dSetupSeconds;
    zimem::CMemFormatHelper m_format;
    COpCounts m_counts;
    CMarket m_market;
    std::unique_ptr<ISessionHost> m_pHost;
    CPoolClient* m_pPoolClient; // m_pHost, when it is the pool client
    CFrontEnd m_frontEnd;
    int m_nSecond;
    int m_nSeconds;
    bool m_bStarted;
    bool m_bFinished;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace zisim
