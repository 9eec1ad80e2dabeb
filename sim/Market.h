// CMarket: the market that the simulated front end watches. It fills the in-memory service
// with symbols (attribute records, quotes, tick series, K-line indexes) and moves them one
// simulated second at a time: trades walk each price by whole spreads, bids and asks follow,
// and a new trading day resets the day's fields. Which symbols trade follows the same skewed
// popularity with which the front end opens them.
//
// Owns its random stream, the records of the current second and the popularity order; the
// symbols' data belongs to the service, which the market writes through its public records.
// Step, Sunrise and DrawHistChange change the market; everything else only reads.
#pragma once

#include <string>
#include <vector>

#include "platform/String.h"
#include "service/ServiceTypes.h"
#include "sim/Random.h"
#include "sim/SimOptions.h"
#include "sim/ZipfDistribution.h"

namespace zimem {
class CMemService;
struct MemSymbol;
} // namespace zimem

namespace zisim {

// What one second did to one symbol: records [nFirst, nFirst + nCount) of Records(), or
// only a quote change when nCount is 0.
struct SymbolMove {
    int nSymbol;
    int nFirst;
    int nCount;
};

// A correction of one bar in a symbol's history, as the service announces it.
struct HistChange {
    int nSymbol;
    int nFreq;
    long nDay;      // passed as the first history value
    long nBarTime;  // the corrected bar: minute of the day where it starts
    long nLastTime; // the newest bar, looked up as well
    int nOpen;
    int nClose;
    long nVolume;
};

// The quote fields that the market keeps.
enum QuoteField {
    kFieldLast = 1,
    kFieldPrevClose = 2,
    kFieldVolume = 3,
    kFieldHigh = 4,
    kFieldLow = 5,
    kFieldBid = 6,
    kFieldAsk = 7,
    kFieldOpen = 8,
    kFieldTrades = 9,
};

// Tick series: 1 trades (price, volume in lots), 2 bid and ask, 3 the day's running totals
// (trades, volume).
enum TickSeries { kTickTrades = 1, kTickBook = 2, kTickTotals = 3 };

class CMarket {
public:
    CMarket(zimem::CMemService& service, const SimOptions& options);

    int Count() const { return static_cast<int>(m_vecIds.size()); }
    const CString& Id(int symbol) const { return m_vecIds[symbol]; }
    const CString& Text2(int symbol) const { return m_vecText2[symbol]; }
    int Group(int symbol) const; // attribute field 112
    // A symbol drawn by popularity.
    int DrawSymbol(CRandom& random) const;
    // The symbols in the order of their texts, as the pool's registry keeps them.
    const std::vector<int>& TextOrder() const { return m_vecTextOrder; }
    const CZipfDistribution& Popularity() const { return m_zipf; }

    // One simulated second: trades and quote changes, written into the service.
    void Step();
    const std::vector<SymbolMove>& Moves() const { return m_vecMoves; }
    VUZorodir::RTDataArgs* Records(int first) { return &m_vecRecords[first]; }
    long Trades() const { return m_nTrades; }
    long Records() const { return m_nRecords; }

    // A new trading day: yesterday's last price becomes the previous close, and the day's
    // volume, range and tick series start again.
    void Sunrise();
    // A history correction for a popular symbol, with the bar indexes written into the
    // symbol's K-line data so that the service can find them.
    HistChange DrawHistChange(int minuteOfDay);

private:
    void Trade(int symbol);
    void MoveBook(int symbol);

    std::vector<zimem::MemSymbol*> m_vecSymbols;
    std::vector<CString> m_vecIds;
    std::vector<CString> m_vecText2;
    std::vector<int> m_vecTextOrder;
    std::vector<int> m_vecByRank; // rank of popularity to symbol
    CZipfDistribution m_zipf;
    CRandom m_random;

    std::vector<VUZorodir::RTDataArgs> m_vecRecords;
    std::vector<SymbolMove> m_vecMoves;
    std::vector<int> m_vecTradesNow; // per symbol, this second
    std::vector<int> m_vecTouched;   // symbols moved this second, in order
    double m_dTradesPerSecond;
    long m_nTrades;
    long m_nRecords;
    long m_nDay;
};

} // namespace zisim
