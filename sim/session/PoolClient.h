// CPoolClient: the simulated host's hold on the pool manager. Every pool call of the front
// end goes through it, so that it can count the call, move its own books (CExpectedPool) in
// step, and weigh each call's GetStockKey calls on the service against what the books say
// the call requested and could take back from the unused store.
//
// It also tells the market which symbols the front end shows: those registered with the
// pool, the only ones whose notifications a host would receive.
//
// It is the simulator's host side of a session (ISessionHost): the calls on its stock keys go
// through CKeyCalls, and it times the window opens and the tick notifications.
//
// Owns the pool manager (until Destroy), the books and its figures (PoolFigures, its part of
// the report); the service, the market, the counters, the format helper and the meter are
// borrowed and must outlive it. Every member that calls the pool changes the books and the
// figures; Audit only reads and notes disagreements; Destroy reads the service's ledger once
// the pool manager is gone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/String.h"
#include "sim/session/ExpectedPool.h"
#include "sim/session/KeyCalls.h"
#include "sim/session/OpCounts.h"
#include "sim/session/SessionHost.h"

class CStockKey2;
class CStockkeyPoolMgr2;

namespace zimem {
class CMemService;
}

namespace zisim {

class CMarket;

// How the pool supplied stock keys in a session, and where it disagreed with the books: the
// pool client's part of the report.
struct PoolFigures {
    long nRequested = 0;                       // stock keys the pool had to supply
    long nBound = 0;                           // GetStockKey calls made by the pool
    long nReused = 0;                          // taken back from the unused store
    int nPeakAlive = 0;                        // stock keys alive at once (registered and stored)
    long nDisagreements = 0;                   // between the pool and the simulator's books
    std::vector<std::string> vecDisagreements; // the first few
};

// The service's ledger once the pool manager is gone.
struct LedgerFigures {
    long nServiceBinds = 0;             // GetStockKey calls as the service counted them
    long nPeakOutstanding = 0;          // service references outstanding at once
    long nAcquisitions = 0;             // service references handed out in all
    long nOutstandingAfter = 0;         // after tear-down
    std::vector<std::string> vecFaults; // flagged by the service
    long nProxyListsLeft = 0;           // lists still registered with the quote proxy
};

// The service's ledger as it reads now.
LedgerFigures ReadLedger(const zimem::CMemService& service);

class CPoolClient : public ISessionHost {
public:
    CPoolClient(zimem::CMemService& service, CMarket& market, int maxUnused, COpCounts& counts,
                VUZorodir::IFormatHelper& format, ISpanMeter* meter = nullptr);
    ~CPoolClient() override;
    CPoolClient(const CPoolClient&) = delete;
    CPoolClient& operator=(const CPoolClient&) = delete;

    // --- Single symbols ---
    // AddPoolStockKey, GetPoolStockKey and the window's subscriptions.
    bool Open(int symbol, bool keep, Window& window, SessionKey*& key) override;
    void Close(int symbol) override; // DelPoolStockKey
    SessionKey* Get(int symbol) override;
    CStockKey2* StockKey(int symbol); // GetPoolStockKey
    void Subscribe(SessionKey* key, Window& window) override;
    void Unsubscribe(SessionKey* key, const Window& window) override;
    // Search by the symbol's second text; checks that it finds the registered stock key.
    void Search(int symbol) override;
    void Reclaim() override;
    std::vector<int> Registered() const override { return m_books.Registry(); }

    // --- Notifications and reads, through CKeyCalls ---
    void Notify(SessionKey* key, VUZorodir::RTDataArgs* records, int count, bool oneByOne,
                std::vector<VUZorodir::RTDataArgs*>& applied) override;
    void QuoteNotify(SessionKey* key) override;
    void MinuteData(SessionKey* key) override;
    void Sunrise(SessionKey* key) override;
    bool HistoryChange(SessionKey* key, const HistChange& change, int& bar, int& last) override;
    void ReadQuote(SessionKey* key) override;
    void ReadTicks(SessionKey* key) override;
    void ReadChart(SessionKey* key, int freq) override;
    void ReadRow(SessionKey* key) override;

    // --- Watchlists: the symbols, in list order ---
    unsigned long AddList(const std::vector<int>& symbols) override;
    bool UpdateList(unsigned long number, const std::vector<int>& before,
                    const std::vector<int>& after) override;
    bool RemoveList(unsigned long number, const std::vector<int>& symbols) override;

    // --- Service-wide messages; each gives the symbols whose stock keys were renewed ---
    std::vector<int> RenewGroup(std::int16_t value) override;
    // `texts` as they go into the records; `named[i]` the symbol that text i names once
    // trimmed, or -1.
    std::vector<int> RenewListed(const std::vector<std::string>& texts,
                                 const std::vector<int>& named) override;

    // Compares the registry with the books: every registered symbol's entry and use count,
    // and that every symbol that left the registry since the last audit has no entry.
    void Audit() override;
    // Destroys the pool manager, so that every stock key it still holds gives its
    // references back, then reads the service's ledger.
    LedgerFigures Destroy() override;
    void Disagree(const std::string& note) override;

    // --- Books ---
    PoolFigures Figures() const override { return m_figures; }
    // Wall time inside the window opens and the tick notifications.
    double SpanSeconds(Span span) const override {
        return span == Span::Open ? m_dOpenSeconds : m_dTickSeconds;
    }
    const CStockkeyPoolMgr2& Pool() const { return *m_pPool; }
    bool HasPool() const { return m_pPool != nullptr; }
    const CExpectedPool& Expected() const { return m_books; }

private:
    // What the books expect of one pool call.
    struct Expectation {
        long nBefore;    // the service's GetStockKey calls before it
        long nRequested; // stock keys requested
        long nReused;    // of them, taken back from the unused store
    };
    Expectation Expect() const;
    void Note(Expectation& expectation, Supply supply) const;
    // Weighs the call's binds against the expectation and adds them to the books.
    void Settle(const Expectation& expectation, const char* call);
    CString ListText(const std::vector<int>& symbols) const;
    long Notify(unsigned int message, std::vector<unsigned char> payload, SimOp op);

    zimem::CMemService& m_service;
    CMarket& m_market;
    COpCounts& m_counts;
    CKeyCalls m_keys;
    ISpanMeter* m_pMeter;
    std::unique_ptr<CStockkeyPoolMgr2> m_pPool;
    CExpectedPool m_books;
    long m_nServiceBaseline; // GetStockKey calls the service had counted before
    PoolFigures m_figures;
    double m_dOpenSeconds;
    double m_dTickSeconds;
    std::vector<int> m_vecLeft; // symbols that left the registry since the audit
};

} // namespace zisim
