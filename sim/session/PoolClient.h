// CPoolClient: the simulated host's hold on the pool manager. Every pool call of the front
// end goes through it, so that it can count the call, move its own books (CPoolBooks) in
// step, and weigh each call's GetStockKey calls on the service against what the books say
// the call requested and could take back from the unused store.
//
// It also tells the market which symbols the front end shows: those registered with the
// pool, the only ones whose notifications a host would receive.
//
// Owns the pool manager (until Destroy) and the books; the service and the market are
// borrowed and must outlive it. Every member that calls the pool changes both; Audit only
// reads and notes disagreements.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/String.h"
#include "sim/session/OpCounts.h"
#include "sim/session/PoolBooks.h"

class CStockKey2;
class CStockkeyPoolMgr2;

namespace zimem {
class CMemService;
}

namespace zisim {

class CMarket;

class CPoolClient {
public:
    CPoolClient(zimem::CMemService& service, CMarket& market, int maxUnused, COpCounts& counts);
    ~CPoolClient();
    CPoolClient(const CPoolClient&) = delete;
    CPoolClient& operator=(const CPoolClient&) = delete;

    // --- Single symbols ---
    bool Open(int symbol, bool keep); // AddPoolStockKey
    void Close(int symbol);           // DelPoolStockKey
    CStockKey2* Get(int symbol);      // GetPoolStockKey
    // Search by the symbol's second text; checks that it finds the registered stock key.
    void Search(int symbol);
    void Reclaim();

    // --- Watchlists: the symbols, in list order ---
    unsigned long AddList(const std::vector<int>& symbols);
    bool UpdateList(unsigned long number, const std::vector<int>& before,
                    const std::vector<int>& after);
    bool RemoveList(unsigned long number, const std::vector<int>& symbols);

    // --- Service-wide messages; each gives the symbols whose stock keys were renewed ---
    std::vector<int> RenewGroup(std::int16_t value);
    // `texts` as they go into the records; `named[i]` the symbol that text i names once
    // trimmed, or -1.
    std::vector<int> RenewListed(const std::vector<std::string>& texts,
                                 const std::vector<int>& named);

    // Compares the registry with the books: every registered symbol's entry and use count,
    // and that every symbol that left the registry since the last audit has no entry.
    void Audit();
    // Destroys the pool manager: every stock key it still holds gives its references back.
    void Destroy();
    void Disagree(const std::string& note);

    // --- Books ---
    long Requested() const { return m_nRequested; }
    long Bound() const { return m_nBound; }
    long Reused() const { return m_nReused; }
    // Wall time inside the AddPoolStockKey calls of window opens.
    double AddSeconds() const { return m_dAddSeconds; }
    int PeakAlive() const { return m_nPeakAlive; }
    long Disagreements() const { return m_nDisagreements; }
    const std::vector<std::string>& DisagreementNotes() const { return m_vecNotes; }
    const CStockkeyPoolMgr2& Pool() const { return *m_pPool; }
    bool HasPool() const { return m_pPool != nullptr; }
    const CPoolBooks& Books() const { return m_books; }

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
    std::unique_ptr<CStockkeyPoolMgr2> m_pPool;
    CPoolBooks m_books;
    long m_nServiceBaseline; // GetStockKey calls the service had counted before
    long m_nRequested;
    long m_nBound;
    long m_nReused;
    int m_nPeakAlive;
    long m_nDisagreements;
    double m_dAddSeconds;
    std::vector<std::string> m_vecNotes; // the first few disagreements
    std::vector<int> m_vecLeft;          // symbols that left the registry since the audit
};

} // namespace zisim
