/*
 * Plays the part of users against a host: it opens, switches and closes windows, edits watchlists,
 * and hands the market's moves and the service's messages to stock keys. Start fills the windows
 * and lists that the other calls walk, and Stop closes them. Deliver stamps each moved symbol with
 * the second, and the repaints select by those stamps, so they belong after it. Stock keys are
 * looked up by symbol index for each use; a window keeps just an address, which Resubscribe
 * compares after a renewal.
 */
#include "sim/session/FrontEnd.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "memservice/MemService.h"
#include "service/ServiceTypes.h"
#include "sim/session/Market.h"

namespace zisim {

namespace {

const std::uint32_t kFrontEndStream = 2;
// Open picks an index with Below(5), so that number must change with this array's length.
const int kChartFreqs[] = {1, 5, 15, 60, 100};
// ListedMessage copies a counted run from here, which does not stop at the end of the string. It
// must hold at least the record width less the shortest id's length, and no id may be longer than
// the record.
const char kBlanks[] = "                   ";

// An integer can still be compared after the stock key it came from is gone.
std::uintptr_t Address(const SessionKey* key) {
    return reinterpret_cast<std::uintptr_t>(key);
}

// One draw of the mix's weights makes a window's kind.
WindowKind DrawKind(CRandom& random, const WindowMix& mix) {
    // A negative weight counts as zero, so it cannot shift the bounds of the other kinds.
    const int quote = std::max(0, mix.nQuote);
    const int ticks = std::max(0, mix.nTicks);
    const int all = quote + ticks + std::max(0, mix.nChart);
    // With weights 5, 3 and 2 the draw is below 10: 0 to 4 make a quote window, 5 to 7 a tick
    // window, 8 and 9 a chart.
    const int draw = random.Below(all);
    if (draw < quote || all == 0)
        return WindowKind::Quote;
    return draw < quote + ticks ? WindowKind::Ticks : WindowKind::Chart;
}

} // namespace

// A last move of -1 equals no second counted from 0, so a symbol that has not moved yet is not
// repainted.
CFrontEnd::CFrontEnd(ISessionHost& host, CMarket& market, const SimOptions& options)
    : m_host(host), m_market(market), m_options(options),
      m_random(DeriveSeed(options.nSeed, kFrontEndStream)),
      m_vecLastMove(static_cast<std::size_t>(market.Count()), -1) {}

// The seconds are filled in on the returned copy alone; those in m_figures stay at zero.
FrontEndFigures CFrontEnd::Figures() const {
    FrontEndFigures figures = m_figures;
    figures.dOpenSeconds = m_host.SpanSeconds(Span::Open);
    figures.dTickSeconds = m_host.SpanSeconds(Span::Tick);
    return figures;
}

void CFrontEnd::Start() {
    m_vecWindows.assign(static_cast<std::size_t>(std::max(0, m_options.nWindows)), Window());
    for (Window& window : m_vecWindows)
        Open(window);
    for (int i = 0; i < m_options.nLists; ++i) {
        Watchlist list;
        list.vecSymbols = DrawList();
        // The number is kept with the symbols because UpdateList and RemoveList need both.
        list.nNumber = m_host.AddList(list.vecSymbols);
        m_vecLists.push_back(list);
    }
}

void CFrontEnd::Churn() {
    if (m_vecWindows.empty())
        return;
    const int opens = m_random.Count(m_options.dChurn);
    for (int i = 0; i < opens; ++i) {
        // One window may be drawn more than once in a second; it is then closed and opened each
        // time.
        Window& window = m_vecWindows[m_random.Below(static_cast<int>(m_vecWindows.size()))];
        // Close has to come first: it still needs the old kind's subscriptions and frequency,
        // which Open overwrites, and it puts the symbol just shown into the history that Open
        // draws from.
        Close(window);
        Open(window);
    }
}

// --- Windows ---

void CFrontEnd::Open(Window& window) {
    // Every draw is made whatever the pool answers, so that the workload stays the same.
    int symbol = m_market.DrawSymbol(m_random);
    const bool back = m_random.Chance(m_options.dRecall);
    const int earlier = window.aHistory[m_random.Below(kWindowHistory)];
    const WindowKind kind = DrawKind(m_random, m_options.windowMix);
    // Drawn for quote and tick windows too, though they make no use of it, so the kind does not
    // change how many draws follow.
    const int freq = kChartFreqs[m_random.Below(5)];
    const bool keep = m_random.Chance(m_options.dKeepShare);
    // A negative entry is an empty place in the history; the market's draw then stands.
    if (back && earlier >= 0)
        symbol = earlier;
    // Set before the host's Open, which receives the window and subscribes by its kind and
    // frequency.
    window.kind = kind;
    window.nFreq = freq;
    SessionKey* key = nullptr;
    // After a refusal nSymbol stays negative, so the window counts as closed and Close,
    // Resubscribe and RepaintWindows pass over it.
    if (!m_host.Open(symbol, keep, window, key))
        return;
    ++m_figures.nWindowOpens;
    // Set before the key is checked: the open was accepted, so Close must give the use back even
    // if no stock key came.
    window.nSymbol = symbol;
    if (!key) {
        m_host.Disagree(fmt::format("{} has no stock key after AddPoolStockKey",
                                    m_market.Id(symbol).GetString()));
        return;
    }
    Read(key, window);
}

void CFrontEnd::Read(SessionKey* key, const Window& window) {
    m_host.ReadQuote(key);
    if (window.kind == WindowKind::Ticks)
        m_host.ReadTicks(key);
    else if (window.kind == WindowKind::Chart)
        m_host.ReadChart(key, window.nFreq);
}

// Moves the symbol to the front without listing it twice. In a history of three, 7 4 9, closing 4
// gives 4 7 9, while closing 5 gives 5 7 4.
void CFrontEnd::Remember(Window& window, int symbol) {
    int* history = window.aHistory;
    int* found = std::find(history, history + kWindowHistory, symbol);
    if (found == history + kWindowHistory)
        --found; // the oldest goes
    // Shifts the entries before `found` one place back, over `found` itself. The ranges overlap,
    // so the copy has to run from the end.
    std::copy_backward(history, found, found + 1);
    history[0] = symbol;
}

void CFrontEnd::Close(Window& window) {
    if (window.nSymbol < 0)
        return;
    // A window gives back what it subscribed before it gives back its use.
    if (SessionKey* key = m_host.Get(window.nSymbol)) {
        m_host.Unsubscribe(key, window);
    } else {
        m_host.Disagree(fmt::format("an open window's {} has no stock key",
                                    m_market.Id(window.nSymbol).GetString()));
    }
    // Called even when no stock key was found, since the use was taken at the open.
    m_host.Close(window.nSymbol);
    ++m_figures.nWindowCloses;
    // Must run before nSymbol is reset below.
    Remember(window, window.nSymbol);
    window.nSymbol = -1;
    window.nStockKey = 0;
    window.bTrades = window.bBook = window.bKData = false;
}

void CFrontEnd::Resubscribe(const std::vector<int>& renewed) {
    // Counts renewals, not symbols: for 3, 3, 8 it adds three, while the map holds 3 twice and 8
    // once.
    m_figures.nRenewals += static_cast<long>(renewed.size());
    std::map<int, int> renewals; // symbol to times renewed
    for (int symbol : renewed)
        ++renewals[symbol];
    // Windows on symbols that were not renewed are visited too, to check that their stock key
    // stayed where it was.
    for (Window& window : m_vecWindows) {
        if (window.nSymbol < 0)
            continue;
        SessionKey* key = m_host.Get(window.nSymbol);
        if (!key)
            continue;
        // One renewal makes the new stock key while the former one still lives, so the two
        // cannot share an address; after two, the newest may sit where the first one was.
        const auto found = renewals.find(window.nSymbol);
        const int times = found == renewals.end() ? 0 : found->second;
        const bool moved = Address(key) != window.nStockKey;
        // No renewal allows no move and one renewal demands a move; after two or more, either
        // outcome is accepted.
        if ((times == 0 && moved) || (times == 1 && !moved))
            m_host.Disagree(fmt::format("{}'s stock key {} after a service message",
                                        m_market.Id(window.nSymbol).GetString(),
                                        moved ? "changed unasked" : "was not renewed"));
        // A renewed symbol is subscribed again even at an unchanged address, as a newer stock key
        // may sit there. An unasked move is followed as well, so that the window's subscriptions
        // are on the present key.
        if (times > 0 || moved)
            m_host.Subscribe(key, window);
    }
}

// --- Notifications ---

void CFrontEnd::Deliver(int second) {
    for (const SymbolMove& move : m_market.Moves()) {
        // Stamped before the key is looked up, so a later list repaint sees the move even if the
        // symbol had no stock key at this moment.
        m_vecLastMove[move.nSymbol] = second;
        SessionKey* key = m_host.Get(move.nSymbol);
        if (!key)
            continue; // nobody shows the symbol: the host asked for none of its data
        // A move without records changed the quote alone.
        if (move.nCount == 0) {
            m_host.QuoteNotify(key);
            continue;
        }
        m_vecApplied.clear();
        // Some feeds hand records over one at a time; the quote then follows separately.
        const bool oneByOne = (second + move.nSymbol) % 4 == 0;
        m_host.Notify(key, m_market.Records(move.nFirst), move.nCount, oneByOne, m_vecApplied);
        m_figures.nRecordsSent += move.nCount;
        m_figures.nRecordsApplied += static_cast<long>(m_vecApplied.size());
    }
}

// A registered symbol without a stock key is reported, and the walk goes on with the rest.
template <typename Visit> void CFrontEnd::ForEachRegistered(Visit visit) {
    for (int symbol : m_host.Registered()) {
        if (SessionKey* key = m_host.Get(symbol))
            visit(key);
        else
            m_host.Disagree(
                fmt::format("registered {} has no stock key", m_market.Id(symbol).GetString()));
    }
}

void CFrontEnd::MinuteData() {
    ForEachRegistered([this](SessionKey* key) { m_host.MinuteData(key); });
}

void CFrontEnd::Sunrise() {
    ForEachRegistered([this](SessionKey* key) { m_host.Sunrise(key); });
}

void CFrontEnd::HistoryChange(const HistChange& change) {
    SessionKey* key = m_host.Get(change.nSymbol);
    if (!key)
        return;
    // An index that a taken call leaves at -1 fails the check below, as no time from 0 up gives
    // it.
    int barIndex = -1;
    int lastIndex = -1;
    const bool taken = m_host.HistoryChange(key, change, barIndex, lastIndex);
    // The market wrote both bars' indexes into the service: a referenced frequency must
    // find them.
    if (taken && (barIndex != change.nBarTime / change.nFreq ||
                  lastIndex != change.nLastTime / change.nFreq))
        m_host.Disagree(fmt::format("{} found bars {} and {} for times {} and {} at {}",
                                    m_market.Id(change.nSymbol).GetString(), barIndex, lastIndex,
                                    change.nBarTime, change.nLastTime, change.nFreq));
}

void CFrontEnd::GroupMessage() {
    const std::int16_t value =
        static_cast<std::int16_t>(m_random.Below(zimem::CMemService::kPopulatedGroups));
    // Windows must subscribe again at once, before anything reads or closes them on the renewed
    // keys.
    Resubscribe(m_host.RenewGroup(value));
}

void CFrontEnd::ListedMessage() {
    // Now and then the service sends more records than a message may hold: it is refused.
    const int count = m_random.Chance(0.05) ? VUZorodir::kListedMaxRecords + 1
                                            : m_random.Between(1, VUZorodir::kListedMaxRecords);
    std::vector<std::string> texts;
    // Runs parallel to `texts`: the symbol each record names, or -1 where it names none.
    std::vector<int> named;
    for (int i = 0; i < count; ++i) {
        // Draws may repeat, so one message can name a symbol twice.
        const int symbol = m_market.DrawSymbol(m_random);
        const std::string id = m_market.Id(symbol).GetString();
        const int form = m_random.Below(10);
        if (form < 6) {
            texts.push_back(id);
            named.push_back(symbol);
        } else if (form < 8) {
            // Padded with blanks to the record's width: the same symbol once trimmed.
            texts.push_back(id + std::string(kBlanks, VUZorodir::kListedRecordWidth - id.size()));
            named.push_back(symbol);
        } else if (form < 9) {
            texts.push_back(" " + id); // a leading blank is part of the text: no symbol
            named.push_back(-1);
        } else {
            texts.push_back(std::string(VUZorodir::kListedRecordWidth, 'Z')); // fills the record
            named.push_back(-1);
        }
    }
    Resubscribe(m_host.RenewListed(texts, named));
}

// --- Repaints ---

void CFrontEnd::RepaintWindows(int second) {
    for (Window& window : m_vecWindows) {
        // The closed window is ruled out first, because its negative symbol cannot index the
        // stamps. Only an exact match repaints, so `second` must be the one just given to Deliver.
        if (window.nSymbol < 0 || m_vecLastMove[window.nSymbol] != second)
            continue;
        if (SessionKey* key = m_host.Get(window.nSymbol))
            Read(key, window);
    }
}

void CFrontEnd::RepaintLists(int since) {
    for (const Watchlist& list : m_vecLists) {
        for (int symbol : list.vecSymbols) {
            // The bound is inclusive: with `since` 10, a move in second 10 is repainted and one in
            // second 9 is not.
            if (m_vecLastMove[symbol] < since)
                continue;
            if (SessionKey* key = m_host.Get(symbol))
                m_host.ReadRow(key);
        }
    }
}

// --- Watchlists ---

std::vector<int> CFrontEnd::DrawList() {
    std::vector<int> symbols;
    // Capped at the market's size, as a list of distinct symbols cannot be longer.
    const int size = std::min(m_options.nListSize, m_market.Count());
    for (int i = 0; i < size; ++i)
        symbols.push_back(DrawSymbolNotIn(symbols));
    return symbols;
}

int CFrontEnd::DrawSymbolNotIn(const std::vector<int>& symbols) {
    // A watchlist shows a symbol once. Popular symbols fill up quickly, so after a few
    // tries take the next free symbol after a popular draw.
    int symbol = m_market.DrawSymbol(m_random);
    for (int attempt = 0; attempt < 16; ++attempt) {
        if (std::find(symbols.begin(), symbols.end(), symbol) == symbols.end())
            return symbol;
        symbol = m_market.DrawSymbol(m_random);
    }
    // Walks on from the last draw and wraps round: with five symbols and a draw of 3 it tries 3,
    // 4, 0, 1, 2.
    for (int step = 0; step < m_market.Count(); ++step) {
        const int next = (symbol + step) % m_market.Count();
        if (std::find(symbols.begin(), symbols.end(), next) == symbols.end())
            return next;
    }
    return symbol;
}

void CFrontEnd::EditList() {
    if (m_vecLists.empty())
        return;
    Watchlist& list = m_vecLists[m_random.Below(static_cast<int>(m_vecLists.size()))];
    // Edited in a copy, since UpdateList takes the rows both before and after.
    std::vector<int> after = list.vecSymbols;
    const int edits = after.empty() ? 0 : m_random.Between(1, 5);
    for (int i = 0; i < edits; ++i) {
        const int position = m_random.Below(static_cast<int>(after.size()));
        // The old symbol is still in `after` during the draw, so the row gets a different one
        // while the market has a free symbol. A position may be drawn twice, so fewer rows than
        // `edits` may change.
        after[position] = DrawSymbolNotIn(after);
    }
    // The new rows are kept only if the host took them, so that a later RemoveList names what is
    // registered.
    if (m_host.UpdateList(list.nNumber, list.vecSymbols, after))
        list.vecSymbols = after;
}

void CFrontEnd::ReplaceList() {
    if (m_vecLists.empty())
        return;
    Watchlist& list = m_vecLists[m_random.Below(static_cast<int>(m_vecLists.size()))];
    // Removal needs the old number and symbols, so it precedes the new draw.
    m_host.RemoveList(list.nNumber, list.vecSymbols);
    list.vecSymbols = DrawList();
    list.nNumber = m_host.AddList(list.vecSymbols);
}

void CFrontEnd::SearchSymbol() {
    m_host.Search(m_market.DrawSymbol(m_random));
}

// Closed windows stay in their vector and the lists are cleared, so a second call finds nothing to
// give back.
void CFrontEnd::Stop() {
    for (Window& window : m_vecWindows)
        Close(window);
    for (const Watchlist& list : m_vecLists)
        m_host.RemoveList(list.nNumber, list.vecSymbols);
    m_vecLists.clear();
}

} // namespace zisim
