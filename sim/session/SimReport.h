// SimReport: what one simulated session did and what it left behind: the calls of each kind,
// the tick records applied, how stock keys were supplied (bound with GetStockKey or taken
// back from the unused store), the peaks, and the service's ledger read after everything
// was destroyed. Passed() is the verdict; the report room writes the figures out as text and
// JSON (sim/report/ReportOutput.h). Only figures: nothing here changes state.
#pragma once

#include <string>
#include <vector>

#include "sim/session/HeapAccounts.h"
#include "sim/session/OpCounts.h"
#include "sim/session/SimOptions.h"

namespace zisim {

struct SimReport {
    SimOptions options;
    int nSimulatedSeconds = 0;
    // The figures that differ between equal runs: times and memory.
    double dSetupSeconds = 0.0; // filling the service with the market, before the session
    double dWallSeconds = 0.0;  // the session, from the first window open to the ledger
    HeapFigures memory;
    double dOpenSeconds = 0.0; // inside the library's calls of window opens
    double dTickSeconds = 0.0; // inside the library's tick notifications
    COpCounts ops;

    long nWindowOpens = 0;
    long nWindowCloses = 0;
    long nTrades = 0;         // in the whole market
    long nMarketRecords = 0;  // tick records the market produced
    long nRecordsSent = 0;    // of them, handed to stock keys of registered symbols
    long nRecordsApplied = 0; // of them, applied to a subscribed tick series
    long nRenewals = 0;       // stock keys renewed by service-wide messages

    long nRequested = 0;       // stock keys the pool had to supply
    long nBound = 0;           // GetStockKey calls made by the pool
    long nReused = 0;          // taken back from the unused store
    long nServiceBinds = 0;    // GetStockKey calls as the service counted them
    int nPeakAlive = 0;        // stock keys alive at once (registered and stored)
    long nPeakOutstanding = 0; // service references outstanding at once
    long nAcquisitions = 0;    // service references handed out in all

    long nOutstandingAfter = 0;         // after tear-down
    std::vector<std::string> vecFaults; // flagged by the service
    long nDisagreements = 0;            // between the pool and the simulator's books
    std::vector<std::string> vecDisagreements;
    long nProxyListsLeft = 0; // lists still registered with the quote proxy

    double ReusedShare() const {
        return nRequested ? static_cast<double>(nReused) / nRequested : 0.0;
    }
    double BindsPerThousandOpens() const {
        return nWindowOpens ? 1000.0 * static_cast<double>(nBound) / nWindowOpens : 0.0;
    }
    // The library's wall time per window open, and per tick record handed to a stock key.
    double MicrosecondsPerOpen() const {
        return nWindowOpens ? 1e6 * dOpenSeconds / static_cast<double>(nWindowOpens) : 0.0;
    }
    double NanosecondsPerRecord() const {
        return nRecordsSent ? 1e9 * dTickSeconds / static_cast<double>(nRecordsSent) : 0.0;
    }
    double RecordsPerSecond() const {
        return dWallSeconds > 0.0 ? static_cast<double>(nRecordsApplied) / dWallSeconds : 0.0;
    }
    // Nothing outstanding, nothing flagged, nothing disagreed, nothing left at the proxy.
    bool Passed() const {
        return nOutstandingAfter == 0 && vecFaults.empty() && nDisagreements == 0 &&
               nProxyListsLeft == 0;
    }
};

} // namespace zisim
