#include "sim/session/Market.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "memservice/MemFormatHelper.h"
#include "memservice/MemService.h"
#include "memservice/MemSymbol.h"
#include "sim/session/HeapAccounts.h"

namespace zisim {

namespace {

const std::uint32_t kMarketStream = 1;
// Of all symbols, the share whose book moves in a second without a trade.
const double kBookMovesPerSymbol = 0.05;
const int kKLineFreqMinutes[] = {1, 5, 15, 60};
// A symbol that missed this many trades or fewer takes them one by one.
const int kTradesWalked = 16;

// Prices walk freely below this; a session of any length stays within 32 bits.
const std::int32_t kPriceCeiling = 1000000000;

std::int32_t Spread(std::int32_t price) {
    return zimem::CMemFormatHelper::SpreadFor(price);
}

// Day totals stop at the largest 32-bit value rather than wrap, however long a day runs.
std::int32_t Saturated(std::int64_t value) {
    return value > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(value);
}

// A symbol's moving fields, read once for a run of trades and written back after it.
struct Quote {
    explicit Quote(zimem::MemQuoteFields& fields)
        : last(fields[kFieldLast]), high(fields[kFieldHigh]), low(fields[kFieldLow]),
          bid(fields[kFieldBid]), ask(fields[kFieldAsk]), volume(fields[kFieldVolume]),
          trades(fields[kFieldTrades]) {}

    void Store(zimem::MemQuoteFields& fields) const {
        fields[kFieldLast] = last;
        fields[kFieldHigh] = high;
        fields[kFieldLow] = low;
        fields[kFieldBid] = bid;
        fields[kFieldAsk] = ask;
        fields[kFieldVolume] = Saturated(volume);
        fields[kFieldTrades] = Saturated(trades);
    }

    // One draw makes a whole trade: its step of -2 to 2 spreads, its volume of 1 to 50
    // lots, whether the book moves with it, and how. True when the book moved.
    bool Trade(std::uint32_t draw, std::int32_t* lots) {
        last += (static_cast<std::int32_t>(draw % 5) - 2) * Spread(last);
        last = std::min(kPriceCeiling, std::max<std::int32_t>(1, last));
        *lots = static_cast<std::int32_t>(draw / 5 % 50) + 1;
        volume += *lots;
        ++trades;
        high = std::max(high, last);
        low = std::min(low, last);
        const bool book = draw / 250 % 2 == 0;
        if (book)
            MoveBook(draw / 500);
        return book;
    }

    void MoveBook(std::uint32_t draw) {
        const std::int32_t spread = Spread(last);
        const std::int32_t under = last - spread * static_cast<std::int32_t>(draw % 2);
        bid = under > 0 ? under : 0; // 0: nobody bids, and the price shows "--"
        ask = last + spread * static_cast<std::int32_t>(draw / 2 % 2 + 1);
    }

    std::int32_t last, high, low, bid, ask;
    std::int64_t volume, trades;
};

} // namespace

CMarket::CMarket(zimem::CMemService& service, const SimOptions& options)
    : m_zipf(options.nSymbols, options.dZipfExponent),
      m_random(DeriveSeed(options.nSeed, kMarketStream)),
      m_dTradesPerSecond(options.nSymbols * options.dTradesPerSymbol), m_nDay(0),
      m_nDaySeconds(options.nDayMinutes * 60), m_nNow(0), m_nLastSunrise(0) {
    {
        const CHeapScope scope(HeapAccount::Service);
        service.PopulateMarket(options.nSymbols, options.nSeed);
    }
    m_vecSymbols.reserve(service.Symbols().size());
    // The service keeps its symbols ordered by text, so indexes are in text order.
    // The records are the service's, written through its public records: take each where the
    // walk finds it rather than look it up again among a million.
    for (const auto& entry : service.Symbols()) {
        zimem::MemSymbol& symbol = const_cast<zimem::MemSymbol&>(entry.second);
        m_vecSymbols.push_back(&symbol);
        auto& fields = symbol.mapQuoteFields;
        const std::int32_t last = fields[kFieldLast];
        fields[kFieldHigh] = last;
        fields[kFieldLow] = last;
        fields[kFieldOpen] = last;
        fields[kFieldBid] = last - Spread(last);
        fields[kFieldAsk] = last + Spread(last);
        fields[kFieldTrades] = 0;
    }
    // Popularity is not the order of the texts: shuffle which symbol holds which rank.
    m_vecByRank.resize(m_vecSymbols.size());
    std::iota(m_vecByRank.begin(), m_vecByRank.end(), 0);
    for (int i = Count() - 1; i > 0; --i)
        std::swap(m_vecByRank[i], m_vecByRank[m_random.Below(i + 1)]);
    m_vecRank.resize(m_vecByRank.size());
    for (int rank = 0; rank < Count(); ++rank)
        m_vecRank[m_vecByRank[rank]] = rank;
    m_vecSynced.assign(m_vecSymbols.size(), 0);
    m_vecWatchSlot.assign(m_vecSymbols.size(), -1);
}

CString CMarket::Id(int symbol) const {
    return CString(m_vecSymbols[symbol]->strId.c_str());
}

CString CMarket::Text2(int symbol) const {
    return CString(m_vecSymbols[symbol]->attr.szText2);
}

int CMarket::Group(int symbol) const {
    return m_vecSymbols[symbol]->attr.nAttr112;
}

int CMarket::DrawSymbol(CRandom& random) const {
    return m_vecByRank[m_zipf.Draw(random)];
}

double CMarket::TradeRate(int symbol) const {
    return m_dTradesPerSecond * m_zipf.Probability(m_vecRank[symbol]);
}

// --- Which symbols move ---

void CMarket::Watch(int symbol) {
    if (m_vecWatchSlot[symbol] >= 0)
        return;
    CatchUp(symbol);
    m_vecWatchSlot[symbol] = static_cast<int>(m_vecWatched.size());
    m_vecWatched.push_back(symbol);
    m_vecWatchedRate.push_back(TradeRate(symbol));
}

void CMarket::Unwatch(int symbol) {
    const int slot = m_vecWatchSlot[symbol];
    if (slot < 0)
        return;
    const int last = m_vecWatched.back();
    m_vecWatched[slot] = last;
    m_vecWatchedRate[slot] = m_vecWatchedRate.back();
    m_vecWatchSlot[last] = slot;
    m_vecWatched.pop_back();
    m_vecWatchedRate.pop_back();
    m_vecWatchSlot[symbol] = -1;
}

void CMarket::CatchUpAll() {
    for (int symbol = 0; symbol < Count(); ++symbol)
        CatchUp(symbol);
}

void CMarket::CatchUp(int symbol) {
    int& synced = m_vecSynced[symbol];
    while (synced < m_nNow) {
        int end = m_nNow;
        bool newDay = false;
        if (m_nDaySeconds > 0) {
            const int sunrise = (synced / m_nDaySeconds + 1) * m_nDaySeconds;
            if (sunrise <= m_nLastSunrise) {
                end = sunrise;
                newDay = true;
            }
        }
        Advance(symbol, end - synced);
        synced = end;
        if (newDay)
            NewDay(symbol);
    }
}

void CMarket::Advance(int symbol, int seconds) {
    const int trades = m_random.Poisson(TradeRate(symbol) * seconds);
    auto& fields = m_vecSymbols[symbol]->mapQuoteFields;
    Quote quote(fields);
    if (trades == 0) {
        if (m_random.Chance(1.0 - std::pow(1.0 - kBookMovesPerSymbol, seconds)))
            quote.MoveBook(m_random.Next());
    } else if (trades <= kTradesWalked) {
        std::int32_t lots = 0;
        for (int i = 0; i < trades; ++i)
            quote.Trade(m_random.Next(), &lots);
    } else {
        // Many trades at once: their walk's sum, whose spread is that of `trades` steps of
        // -2 to 2 spreads; the day's range widens to the new price only.
        const double steps = std::round(m_random.Normal() * std::sqrt(2.0 * trades));
        const double walked = quote.last + steps * Spread(quote.last);
        quote.last = static_cast<std::int32_t>(
            std::min<double>(kPriceCeiling, std::max<double>(1.0, walked)));
        quote.volume += std::int64_t{trades} * 51 / 2;
        quote.trades += trades;
        quote.high = std::max(quote.high, quote.last);
        quote.low = std::min(quote.low, quote.last);
        quote.MoveBook(m_random.Next());
    }
    quote.Store(fields);
    m_figures.nTrades += trades;
}

// --- Seconds ---

void CMarket::Step() {
    m_vecRecords.clear();
    m_vecMoves.clear();
    for (std::size_t i = 0; i < m_vecWatched.size(); ++i) {
        const int symbol = m_vecWatched[i];
        if (m_vecSynced[symbol] < m_nNow)
            CatchUp(symbol);
        StepSymbol(symbol, m_vecWatchedRate[i]);
        m_vecSynced[symbol] = m_nNow + 1;
    }
    ++m_nNow;
    m_figures.nRecords += static_cast<long>(m_vecRecords.size());
}

void CMarket::StepSymbol(int symbol, double rate) {
    SymbolMove move{symbol, static_cast<int>(m_vecRecords.size()), 0};
    const int trades = m_random.Poisson(rate);
    auto& fields = m_vecSymbols[symbol]->mapQuoteFields;
    Quote quote(fields);
    if (trades == 0) {
        if (!m_random.Chance(kBookMovesPerSymbol))
            return;
        quote.MoveBook(m_random.Next()); // a book move only
        quote.Store(fields);
        m_vecMoves.push_back(move);
        return;
    }
    for (int i = 0; i < trades; ++i) {
        std::int32_t lots = 0;
        const bool book = quote.Trade(m_random.Next(), &lots);
        m_vecRecords.push_back({kTickTrades, quote.last, lots});
        if (book)
            m_vecRecords.push_back({kTickBook, quote.bid, quote.ask});
    }
    quote.Store(fields);
    m_figures.nTrades += trades;
    if (m_random.Chance(0.25))
        m_vecRecords.push_back({kTickTotals, fields[kFieldTrades], fields[kFieldVolume]});
    move.nCount = static_cast<int>(m_vecRecords.size()) - move.nFirst;
    m_vecMoves.push_back(move);
}

void CMarket::Sunrise() {
    ++m_nDay;
    m_nLastSunrise = m_nNow;
    for (int symbol = 0; symbol < Count(); ++symbol) {
        // Symbols behind the clock take their new day when they catch up.
        if (m_vecSynced[symbol] == m_nNow)
            NewDay(symbol);
        for (auto& series : m_vecSymbols[symbol]->mapTicks) {
            series.second.nSize = 0;
            series.second.nLastValue1 = 0;
            series.second.nLastValue2 = 0;
        }
    }
}

void CMarket::NewDay(int symbol) {
    auto& fields = m_vecSymbols[symbol]->mapQuoteFields;
    const std::int32_t last = fields[kFieldLast];
    fields[kFieldPrevClose] = last;
    fields[kFieldOpen] = last;
    fields[kFieldHigh] = last;
    fields[kFieldLow] = last;
    fields[kFieldVolume] = 0;
    fields[kFieldTrades] = 0;
}

HistChange CMarket::DrawHistChange(int minuteOfDay) {
    const int symbol = DrawSymbol(m_random);
    const int freq = kKLineFreqMinutes[m_random.Below(4)];
    const long bars = minuteOfDay / freq;
    const long bar = m_random.Below(static_cast<int>(bars) + 1);
    auto& fields = m_vecSymbols[symbol]->mapQuoteFields;
    zimem::MemKDataSeries& series = m_vecSymbols[symbol]->mapKData[freq];
    series.mapIndex[static_cast<std::int32_t>(bar * freq)] = static_cast<std::int32_t>(bar);
    series.mapIndex[static_cast<std::int32_t>(bars * freq)] = static_cast<std::int32_t>(bars);
    const std::int32_t last = fields[kFieldLast];
    return HistChange{symbol,      freq,
                      m_nDay,      bar * freq,
                      bars * freq, fields[kFieldOpen],
                      last,        static_cast<long>(fields[kFieldVolume])};
}

} // namespace zisim
