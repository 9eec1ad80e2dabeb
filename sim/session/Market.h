// CMarket: the market that the simulated front end watches. It fills the in-memory service
// with symbols (attribute records, quotes, tick series, K-line indexes) and moves them one
// simulated second at a time: trades walk each price by whole spreads, bids and asks follow,
// and a new trading day resets the day's fields. How often a symbol trades follows the same
// skewed popularity with which the front end opens it.
//
// Only the symbols the front end shows (Watch) move second by second, with a tick record per
// trade; the others wait, and when one is shown again it takes all the trades it missed at
// once, so a market of a million symbols costs what its shown symbols cost. Nobody receives
// the records of a symbol nobody shows, so nothing is lost that a host could see.
//
// Owns its random stream, the records of the current second, the popularity order and its
// figures (MarketFigures, its part of the report); the symbols' data belongs to the service,
// which the market writes through its public records.
// Watch, Step, Sunrise, DrawHistChange and CatchUpAll change the market; the rest only reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/String.h"
#include "service/ServiceTypes.h"
#include "sim/session/Random.h"
#include "sim/session/SimOptions.h"
#include "sim/session/ZipfDistribution.h"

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

// What the market did in a session: its part of the report.
struct MarketFigures {
    long nTrades = 0;  // in the whole market, once CatchUpAll brought every symbol up to date
    long nRecords = 0; // tick records produced for the shown symbols
};

// Tick series: 1 trades (price, volume in lots), 2 bid and ask, 3 the day's running totals
// (trades, volume).
enum TickSeries { kTickTrades = 1, kTickBook = 2, kTickTotals = 3 };

class CMarket {
public:
    CMarket(zimem::CMemService& service, const SimOptions& options);

    // Symbols are numbered in the order of their texts, as the pool's registry keeps them.
    int Count() const { return static_cast<int>(m_vecSymbols.size()); }
    CString Id(int symbol) const;
    CString Text2(int symbol) const;
    int Group(int symbol) const; // attribute field 112
    // A symbol drawn by popularity.
    int DrawSymbol(CRandom& random) const;
    const CZipfDistribution& Popularity() const { return m_zipf; }

    // Brings the symbol up to date and moves it every second from now on; Unwatch stops
    // that. Both may be called for a symbol in either state.
    void Watch(int symbol);
    void Unwatch(int symbol);
    bool Watched(int symbol) const { return m_vecWatchSlot[symbol] >= 0; }
    // Brings every symbol up to date, so that Trades() counts the whole market's.
    void CatchUpAll();

    // One simulated second of the shown symbols: trades and quote changes, written into the
    // service, with their tick records.
    void Step();
    const std::vector<SymbolMove>& Moves() const { return m_vecMoves; }
    VUZorodir::RTDataArgs* Records(int first) { return &m_vecRecords[first]; }
    const MarketFigures& Figures() const { return m_figures; }

    // A new trading day: yesterday's last price becomes the previous close, and the day's
    // volume, range and tick series start again.
    void Sunrise();
    // A history correction for a popular symbol, with the bar indexes written into the
    // symbol's K-line data so that the service can find them.
    HistChange DrawHistChange(int minuteOfDay);

private:
    // The trades a symbol makes in one second, on average.
    double TradeRate(int symbol) const;
    void StepSymbol(int symbol, double rate);
    // The missed seconds up to now, split at each sunrise since.
    void CatchUp(int symbol);
    void Advance(int symbol, int seconds);
    void NewDay(int symbol);

    std::vector<zimem::MemSymbol*> m_vecSymbols;
    std::vector<int> m_vecRank;      // symbol to rank of popularity
    std::vector<int> m_vecByRank;    // rank of popularity to symbol
    std::vector<int> m_vecSynced;    // per symbol: seconds of market time it has moved through
    std::vector<int> m_vecWatchSlot; // per symbol: its place in m_vecWatched, or -1
    std::vector<int> m_vecWatched;
    std::vector<double> m_vecWatchedRate; // beside m_vecWatched: its symbols' trade rates
    CZipfDistribution m_zipf;
    CRandom m_random;

    std::vector<VUZorodir::RTDataArgs> m_vecRecords;
    std::vector<SymbolMove> m_vecMoves;
    double m_dTradesPerSecond; // in the whole market
    MarketFigures m_figures;
    long m_nDay;
    int m_nDaySeconds; // 0: one day
    int m_nNow;        // seconds of market time gone by
    int m_nLastSunrise;
};

} // namespace zisim
