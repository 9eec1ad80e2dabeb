/*
 * Drives one session second by second and turns its end state into a report. Construction times
 * the set-up and builds the market, then the host, then the front end, each new part taking
 * references to earlier ones. Step moves the market first and then lets the front end act on it,
 * so a second's deliveries and repaints follow that second's trades. Start and Finish are guarded
 * by flags: Step and Finish start a session that has not begun, and a finished one steps no
 * further.
 */
#include "sim/session/Simulator.h"

#include "proxy/ProxyRecord.h"
#include "sim/session/HeapAccounts.h"

namespace zisim {

namespace {

const int kMinute = 60; // seconds

// Without an offset the step falls on the last second of its period: every 5 gives seconds 4, 9,
// 14. An offset shifts that within the period: every 600 with offset 300 gives 299, 899. The test
// for a positive period comes first and keeps the modulo from dividing by zero.
bool Due(int second, int every, int offset = 0) {
    return every > 0 && second % every == (every - 1 + offset) % every;
}

} // namespace

CSimulator::CSimulator(zimem::CMemService& service, const SimOptions& options, ISpanMeter* meter)
    : CSimulator(
          service, options,
          [&options](const HostParts& parts) {
              return std::make_unique<CPoolClient>(parts.service, parts.market, options.nMaxUnused,
                                                   parts.counts, parts.format, parts.meter);
          },
          meter) {
    // The cast holds because the lambda above makes a CPoolClient; with a caller's own maker the
    // pointer stays null.
    m_pPoolClient = static_cast<CPoolClient*>(m_pHost.get());
}

CSimulator::CSimulator(zimem::CMemService& service, const SimOptions& options,
                       const HostMaker& make, ISpanMeter* meter)
    : m_options(options), m_created(StartSetUp()), m_dSetupSeconds(0.0), m_market(service, options),
      m_pHost(make(HostParts{service, m_market, m_counts, m_format, meter})),
      m_pPoolClient(nullptr), m_frontEnd(*m_pHost, m_market, options), m_nSecond(0),
      m_nSeconds(options.nMinutes > 0 ? options.nMinutes * kMinute : 0), m_bStarted(false),
      m_bFinished(false) {
    // The quote proxy starts empty when the session is made, so that sessions made before
    // either starts can run side by side.
    zqproxy::Reset();
    m_dSetupSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_created).count();
}

std::chrono::steady_clock::time_point CSimulator::StartSetUp() {
    CHeapAccounts::ResetPeaks();
    return std::chrono::steady_clock::now();
}

// Members are destroyed in reverse order of declaration, so the front end goes before the host it
// refers to, and the host before the market, counters and format helper.
CSimulator::~CSimulator() = default;

void CSimulator::Start() {
    if (m_bStarted)
        return;
    m_bStarted = true;
    m_start = std::chrono::steady_clock::now();
    const CHeapScope scope(HeapAccount::Service);
    m_frontEnd.Start();
}

bool CSimulator::Step() {
    if (!m_bStarted)
        Start();
    if (m_bFinished || m_nSecond >= m_nSeconds)
        return false;
    // What the service holds for the library and the market's moves; the library's own
    // blocks are told apart by the code that asks for them.
    const CHeapScope scope(HeapAccount::Service);
    const int second = m_nSecond;
    const int day = m_options.nDayMinutes * kMinute;
    // Second 0 brings no sunrise; with 30-minute days the first comes at second 1800.
    if (second > 0 && day > 0 && second % day == 0) {
        m_market.Sunrise();
        m_frontEnd.Sunrise();
    }
    m_market.Step();
    m_frontEnd.Deliver(second);
    m_frontEnd.Churn();
    m_frontEnd.RepaintWindows(second);
    const SimTimetable& t = m_options.timetable;
    // The argument is the first second of the period just ending: at second 9 with a period of 2
    // it is 8.
    if (Due(second, t.nListRepaintEvery))
        m_frontEnd.RepaintLists(second - t.nListRepaintEvery + 1);
    if (Due(second, t.nHistoryChangeEvery)) {
        // With 30-minute days, second 1864 is 64 seconds into the second day, so minute 1.
        const int minuteOfDay = (day > 0 ? second % day : second) / kMinute;
        m_frontEnd.HistoryChange(m_market.DrawHistChange(minuteOfDay));
    }
    if (Due(second, t.nListEditEvery))
        m_frontEnd.EditList();
    if (Due(second, t.nSearchEvery))
        m_frontEnd.SearchSymbol();
    if (Due(second, t.nMinuteDataEvery))
        m_frontEnd.MinuteData();
    if (Due(second, t.nListedMessageEvery))
        m_frontEnd.ListedMessage();
    if (Due(second, t.nListReplaceEvery, t.nListReplaceEvery / 2))
        m_frontEnd.ReplaceList();
    if (Due(second, t.nGroupMessageEvery, t.nGroupMessageEvery / 3))
        m_frontEnd.GroupMessage();
    if (Due(second, m_options.nReclaimSeconds)) {
        m_pHost->Reclaim();
        m_pHost->Audit();
    }
    ++m_nSecond;
    return true;
}

SimReport CSimulator::Finish() {
    SimReport report;
    report.options = m_options;
    // A second call returns a report holding just the options, as the pool manager is already
    // gone.
    if (m_bFinished)
        return report;
    if (!m_bStarted)
        Start();
    m_bFinished = true;
    const CHeapScope scope(HeapAccount::Service);
    m_frontEnd.Stop();
    // The audit has to precede Destroy, while there is still a registry to compare.
    m_pHost->Audit();
    m_market.CatchUpAll();
    report.nSimulatedSeconds = m_nSecond;
    report.market = m_market.Figures();
    report.frontEnd = m_frontEnd.Figures();
    // Tear-down: the pool manager goes, and with it every stock key it still held.
    report.ledger = m_pHost->Destroy();
    // Copied after Destroy, so that whatever the tear-down adds to the figures is included.
    report.pool = m_pHost->Figures();
    report.ops = m_counts;
    // Runs from Start, so time spent in the progress callback counts too.
    report.dWallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    report.dSetupSeconds = m_dSetupSeconds;
    report.memory = CHeapAccounts::Figures();
    return report;
}

SimReport CSimulator::Run(const Progress& progress) {
    Start();
    while (Step()) {
        if (progress)
            progress(m_nSecond, m_nSeconds);
    }
    return Finish();
}

} // namespace zisim
