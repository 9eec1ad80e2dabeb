// SimReport: what one simulated session did and what it left behind. Each part of the
// session fills its own section: the market its trades, the front end its windows, tick
// records and the library's time, the pool client how stock keys were supplied (bound with
// GetStockKey or taken back from the unused store) and the service's ledger read after
// everything was destroyed; the simulator adds the options, the calls of each kind, the
// times and the memory. Passed() is the verdict; the report room writes the figures out as
// text and JSON (sim/report/ReportOutput.h). Only figures: nothing here changes state.
#pragma once

#include "sim/session/FrontEnd.h"
#include "sim/session/HeapAccounts.h"
#include "sim/session/Market.h"
#include "sim/session/OpCounts.h"
#include "sim/session/PoolClient.h"
#include "sim/session/SimOptions.h"

namespace zisim {

struct SimReport {
    SimOptions options;
    int nSimulatedSeconds = 0;
    // The figures that differ between equal runs: times and memory (and the library's
    // times in frontEnd).
    double dSetupSeconds = 0.0; // filling the service with the market, before the session
    double dWallSeconds = 0.0;  // the session, from the first window open to the ledger
    HeapFigures memory;
    COpCounts ops;

    MarketFigures market;
    FrontEndFigures frontEnd;
    PoolFigures pool;
    LedgerFigures ledger;

    double ReusedShare() const {
        return pool.nRequested ? static_cast<double>(pool.nReused) / pool.nRequested : 0.0;
    }
    double BindsPerThousandOpens() const {
        return frontEnd.nWindowOpens
                   ? 1000.0 * static_cast<double>(pool.nBound) / frontEnd.nWindowOpens
                   : 0.0;
    }
    // The library's wall time per window open, and per tick record handed to a stock key.
    double MicrosecondsPerOpen() const {
        return frontEnd.nWindowOpens
                   ? 1e6 * frontEnd.dOpenSeconds / static_cast<double>(frontEnd.nWindowOpens)
                   : 0.0;
    }
    double NanosecondsPerRecord() const {
        return frontEnd.nRecordsSent
                   ? 1e9 * frontEnd.dTickSeconds / static_cast<double>(frontEnd.nRecordsSent)
                   : 0.0;
    }
    double RecordsPerSecond() const {
        return dWallSeconds > 0.0 ? static_cast<double>(frontEnd.nRecordsApplied) / dWallSeconds
                                  : 0.0;
    }
    // Nothing outstanding, nothing flagged, nothing disagreed, nothing left at the proxy.
    bool Passed() const {
        return ledger.nOutstandingAfter == 0 && ledger.vecFaults.empty() &&
               pool.nDisagreements == 0 && ledger.nProxyListsLeft == 0;
    }
};

} // namespace zisim
