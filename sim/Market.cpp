/*
 * Plays the market: it writes prices and volumes straight into the service's symbols and collects
 * the tick records that go with them. The constructor fills the service and keeps pointers to its
 * symbols, so the service must outlive the market. Each Step is one simulated second and replaces
 * the records and moves of the one before, so they must be used first. Step and DrawHistChange
 * draw from the same generator, so a session repeats only when they are called in the same order.
 */
#include "sim/Market.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "memservice/MemFormatHelper.h"
#include "memservice/MemService.h"
#include "memservice/MemSymbol.h"

namespace zisim {

namespace {

const std::uint32_t kMarketStream = 1;
// Of all symbols, the share whose book moves in a second without a trade.
const double kBookMovesPerSymbol = 0.05;
// DrawHistChange picks from these with Below(4), so a change in their number must be made there
// too. Each value equals its FREQ_TYPE constant and serves as the key into mapKData.
const int kKLineFreqMinutes[] = {1, 5, 15, 60};

// Prices walk freely below this; a session of any length stays within 32 bits.
const std::int32_t kPriceCeiling = 1000000000;

std::int32_t Spread(std::int32_t price) {
    return zimem::CMemFormatHelper::SpreadFor(price);
}

// Day totals stop at the largest 32-bit value rather than wrap, however long a day runs.
std::int32_t Saturated(std::int64_t value) {
    // Callers must widen before they add, or the sum would overflow before this test. For example,
    // 2147483640 + 50 comes out as 2147483647.
    return value > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(value);
}

} // namespace

CMarket::CMarket(zimem::CMemService& service, const SimOptions& options)
    : m_zipf(options.nSymbols, options.dZipfExponent),
      m_random(DeriveSeed(options.nSeed, kMarketStream)),
      m_dTradesPerSecond(options.nSymbols * options.dTradesPerSymbol), m_nTrades(0), m_nRecords(0),
      m_nDay(0) {
    service.PopulateMarket(options.nSymbols, options.nSeed);
    for (const auto& entry : service.Symbols()) {
        zimem::MemSymbol& symbol = service.Symbol(entry.first);
        // The three lists grow together, so one index names the same symbol in each of them.
        m_vecSymbols.push_back(&symbol);
        m_vecIds.emplace_back(symbol.strId.c_str());
        m_vecText2.emplace_back(symbol.attr.szText2);
        auto& fields = symbol.mapQuoteFields;
        const std::int32_t last = fields[kFieldLast];
        // High and low need a real starting price: a low of 0 would stay there, as Trade never
        // goes below 1.
        fields[kFieldHigh] = last;
        fields[kFieldLow] = last;
        fields[kFieldOpen] = last;
        fields[kFieldBid] = last - Spread(last);
        fields[kFieldAsk] = last + Spread(last);
        fields[kFieldTrades] = 0;
    }
    // The service keeps its symbols ordered by text, so indexes are already in text order.
    m_vecTextOrder.resize(m_vecIds.size());
    std::iota(m_vecTextOrder.begin(), m_vecTextOrder.end(), 0);
    // Popularity is not the order of the texts: shuffle which symbol holds which rank.
    m_vecByRank = m_vecTextOrder;
    // Each place from the last down to 1 swaps with a random place from 0 to itself, so every
    // order can come out.
    for (int i = Count() - 1; i > 0; --i)
        std::swap(m_vecByRank[i], m_vecByRank[m_random.Below(i + 1)]);
    m_vecTradesNow.assign(m_vecIds.size(), 0);
}

// This is attribute field 112, the value by which service message 1 (kRenewByAttribute) selects
// entries.
int CMarket::Group(int symbol) const {
    return m_vecSymbols[symbol]->attr.nAttr112;
}

// The draw gives a popularity rank, which the shuffled table turns into a symbol index. Only the
// caller's generator advances.
int CMarket::DrawSymbol(CRandom& random) const {
    return m_vecByRank[m_zipf.Draw(random)];
}

// Trades are counted per symbol first and carried out afterwards, so that the records of one
// symbol lie side by side and one move can describe them. Draws of 7, 3, 7 give the touched list
// 7, 3 with two trades for symbol 7.
void CMarket::Step() {
    m_vecRecords.clear();
    m_vecMoves.clear();
    m_vecTouched.clear();
    const int trades = m_random.Count(m_dTradesPerSecond);
    for (int i = 0; i < trades; ++i) {
        const int symbol = DrawSymbol(m_random);
        if (m_vecTradesNow[symbol]++ == 0)
            m_vecTouched.push_back(symbol);
    }
    const int bookMoves = m_random.Count(Count() * kBookMovesPerSymbol);
    for (int i = 0; i < bookMoves; ++i) {
        const int symbol = m_random.Below(Count());
        // Book moves must be drawn after the trades: a trade counted on top of the -1 mark would
        // bring it to 0 and be lost.
        if (m_vecTradesNow[symbol] == 0) {
            m_vecTradesNow[symbol] = -1; // a book move only
            m_vecTouched.push_back(symbol);
        }
    }
    for (int symbol : m_vecTouched) {
        // A count of 0 stays for a symbol whose book alone moved: its quote changed, but there is
        // no tick record.
        SymbolMove move{symbol, static_cast<int>(m_vecRecords.size()), 0};
        if (m_vecTradesNow[symbol] < 0) {
            MoveBook(symbol);
        } else {
            for (int i = 0; i < m_vecTradesNow[symbol]; ++i)
                Trade(symbol);
            if (m_random.Chance(0.25)) {
                auto& fields = m_vecSymbols[symbol]->mapQuoteFields;
                m_vecRecords.push_back({kTickTotals, fields[kFieldTrades], fields[kFieldVolume]});
            }
            move.nCount = static_cast<int>(m_vecRecords.size()) - move.nFirst;
        }
        // Clearing just the touched symbols brings the whole table back to zero for the next step.
        m_vecTradesNow[symbol] = 0;
        m_vecMoves.push_back(move);
    }
    m_nRecords += static_cast<long>(m_vecRecords.size());
}

void CMarket::Trade(int symbol) {
    auto& fields = m_vecSymbols[symbol]->mapQuoteFields;
    std::int32_t last = fields[kFieldLast];
    // The price moves by up to two spreads, taken at the old price. The limits below then keep it
    // from 1 to kPriceCeiling.
    last += m_random.Between(-2, 2) * Spread(last);
    if (last < 1)
        last = 1;
    if (last > kPriceCeiling)
        last = kPriceCeiling;
    const std::int32_t volume = m_random.Between(1, 50); // lots
    // The new price must be stored before MoveBook runs, which reads it from the fields.
    fields[kFieldLast] = last;
    fields[kFieldVolume] = Saturated(static_cast<std::int64_t>(fields[kFieldVolume]) + volume);
    fields[kFieldHigh] = std::max(fields[kFieldHigh], last);
    fields[kFieldLow] = std::min(fields[kFieldLow], last);
    fields[kFieldTrades] = Saturated(static_cast<std::int64_t>(fields[kFieldTrades]) + 1);
    ++m_nTrades;
    m_vecRecords.push_back({kTickTrades, last, volume});
    if (m_random.Chance(0.5)) {
        MoveBook(symbol);
        m_vecRecords.push_back({kTickBook, fields[kFieldBid], fields[kFieldAsk]});
    }
}

void CMarket::MoveBook(int symbol) {
    auto& fields = m_vecSymbols[symbol]->mapQuoteFields;
    const std::int32_t last = fields[kFieldLast];
    const std::int32_t spread = Spread(last);
    // With a last price of 100 and a spread of 5, the bid is 100 or 95 and the ask 105 or 110.
    const std::int32_t bid = last - spread * m_random.Between(0, 1);
    fields[kFieldBid] = bid > 0 ? bid : 0; // 0: nobody bids, and the price shows "--"
    fields[kFieldAsk] = last + spread * m_random.Between(1, 2);
}

// The last price carries over as the previous close and the new day's open, high and low. Tick
// series restart empty, while bid, ask and K-line data stay as they are.
void CMarket::Sunrise() {
    ++m_nDay;
    for (zimem::MemSymbol* symbol : m_vecSymbols) {
        auto& fields = symbol->mapQuoteFields;
        const std::int32_t last = fields[kFieldLast];
        fields[kFieldPrevClose] = last;
        fields[kFieldOpen] = last;
        fields[kFieldHigh] = last;
        fields[kFieldLow] = last;
        fields[kFieldVolume] = 0;
        fields[kFieldTrades] = 0;
        for (auto& series : symbol->mapTicks) {
            series.second.nSize = 0;
            series.second.nLastValue1 = 0;
            series.second.nLastValue2 = 0;
        }
    }
}

HistChange CMarket::DrawHistChange(int minuteOfDay) {
    const int symbol = DrawSymbol(m_random);
    const int freq = kKLineFreqMinutes[m_random.Below(4)];
    // At minute 37 with 15-minute bars this gives 2, and the changed bar is 0, 1 or 2. If it is 1,
    // the index gets 15 -> 1 and 30 -> 2, the two times the result names.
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
