/*
 * Plays a host that does its own bookkeeping of symbol keys: entries found by symbol text carry a
 * use count and own their key, and ended keys can wait in a store for reuse. Use adds a use or
 * gets a key from Supply, Drop counts down, and End stores the key and unwatches the symbol.
 * Windows and watchlists both go through Use and Drop, after the market watches the symbol, while
 * notifications and reads go straight to the key behind the caller's handle.
 */
#include "bench/session/LeanHost.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include "memservice/MemService.h"
#include "proxy/DAZedud.h"
#include "sim/session/Market.h"

using zisim::SessionKey;
using zisim::SimOp;
using zisim::Window;
using zisim::WindowKind;

namespace {

const int kProxyMode = 1;

// The handle is a bare cast of a CLeanKey pointer, undone here, so a pointer that did not come
// from HandleOf, or whose key is gone, must not be passed.
CLeanKey& KeyOf(SessionKey* key) {
    return *reinterpret_cast<CLeanKey*>(key);
}

SessionKey* HandleOf(CLeanKey* key) {
    return reinterpret_cast<SessionKey*>(key);
}

// Whether the attribute record's symbol id, trimmed at the right, is `text`: the text, then
// blanks up to the field's end or its zero.
bool IsSymbol(const VUZorodir::StockAttr* attr, const std::string& text) {
    if (!attr)
        return false;
    // The width is tested before each read, so a field full to its last byte without a zero is not
    // overrun. "0007" matches a field of "0007" and blanks but not "0007M", and a text longer than
    // the field fails at i == width.
    const char* id = attr->szSymbolID;
    const std::size_t width = sizeof attr->szSymbolID;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        if (i == width || id[i] != text[i])
            return false;
    }
    for (; i < width && id[i] != '\0'; ++i) {
        if (!std::isspace(static_cast<unsigned char>(id[i])))
            return false;
    }
    return true;
}

} // namespace

CLeanHost::CLeanHost(const zisim::HostParts& parts, int maxStored)
    : m_service(parts.service), m_market(parts.market), m_counts(parts.counts),
      m_format(parts.format), m_pMeter(parts.meter), m_nMaxStored(maxStored), m_dOpenSeconds(0.0),
      m_dTickSeconds(0.0) {}

CLeanHost::~CLeanHost() = default;

std::string CLeanHost::Text(int symbol) const {
    const CString id = m_market.Id(symbol);
    return std::string(id.GetString(), static_cast<std::size_t>(id.GetLength()));
}

CLeanKey* CLeanHost::Use(int symbol, bool keep) {
    std::string text = Text(symbol);
    const auto found = m_entries.find(text);
    if (found != m_entries.end()) {
        // An existing entry stays with the keep flag it was made with; this call's argument has no
        // effect on it.
        found->second.pKey->RefreshQuote();
        ++found->second.nUses;
        return found->second.pKey.get();
    }
    std::unique_ptr<CLeanKey> made = Supply(text);
    CLeanKey* key = made.get();
    m_entries.emplace(std::move(text), Entry{symbol, 1, keep, std::move(made)});
    m_figures.nPeakAlive =
        std::max(m_figures.nPeakAlive, static_cast<int>(m_entries.size() + m_store.size()));
    return key;
}

void CLeanHost::Drop(int symbol) {
    const auto found = m_entries.find(Text(symbol));
    if (found == m_entries.end())
        return;
    // A kept entry just counts down, even to zero or below, and stays until Reclaim. Without keep,
    // two uses go from 2 to 1, and the next Drop ends the entry.
    if (found->second.bKeep || found->second.nUses > 1)
        --found->second.nUses;
    else
        End(found);
}

void CLeanHost::End(Entries::iterator entry) {
    // Copied out first, because erase destroys the entry and Unwatch still needs the number.
    const int symbol = entry->second.nSymbol;
    Store(std::move(entry->second.pKey));
    m_entries.erase(entry);
    m_market.Unwatch(symbol);
}

std::unique_ptr<CLeanKey> CLeanHost::Supply(const std::string& text) {
    ++m_figures.nRequested;
    // Store inserts at the front, so the most recently stored key is tried first. The pointer is
    // moved out before erase, which would otherwise destroy the key with its slot.
    for (auto at = m_store.begin(); at != m_store.end(); ++at) {
        if (IsSymbol((*at)->Attr(), text)) {
            std::unique_ptr<CLeanKey> taken = std::move(*at);
            m_store.erase(at);
            taken->RefreshQuote();
            ++m_figures.nReused;
            return taken;
        }
    }
    ++m_figures.nBound;
    return std::make_unique<CLeanKey>(m_service, text.c_str());
}

void CLeanHost::Store(std::unique_ptr<CLeanKey> key) {
    // Zero keeps nothing, and the key dies with the parameter; a negative maximum never evicts.
    // With a maximum of 2, storing A, B and C leaves C and B and destroys A, the oldest.
    if (m_nMaxStored == 0)
        return;
    m_store.insert(m_store.begin(), std::move(key));
    if (m_nMaxStored > 0 && m_store.size() > static_cast<std::size_t>(m_nMaxStored))
        m_store.pop_back();
}

// --- Single symbols ---

bool CLeanHost::Open(int symbol, bool keep, Window& window, SessionKey*& key) {
    // Before the span, as on the library's side: the market's catch-up is no host's work.
    m_market.Watch(symbol);
    const zisim::CSpanTimer span(m_dOpenSeconds, m_pMeter, zisim::Span::Open);
    key = HandleOf(Use(symbol, keep));
    Subscribe(key, window);
    return true;
}

// Gives back the use alone; the window's subscriptions go through Unsubscribe, which has to come
// first, while the handle is sure to be alive.
void CLeanHost::Close(int symbol) {
    Drop(symbol);
}

SessionKey* CLeanHost::Get(int symbol) {
    const auto found = m_entries.find(Text(symbol));
    return found == m_entries.end() ? nullptr : HandleOf(found->second.pKey.get());
}

void CLeanHost::Subscribe(SessionKey* key, Window& window) {
    CLeanKey& lean = KeyOf(key);
    window.nStockKey = reinterpret_cast<std::uintptr_t>(key);
    // Cleared before the early return, so a quote window ends with all three false. Each flag then
    // records whether its reference was granted, and Unsubscribe gives back just those; nFreq must
    // stay unchanged between the two calls.
    window.bTrades = window.bBook = window.bKData = false;
    if (window.kind == WindowKind::Quote)
        return;
    window.bTrades = lean.RefTick(zisim::kTickTrades);
    if (window.kind == WindowKind::Ticks)
        window.bBook = lean.RefTick(zisim::kTickBook);
    else
        window.bKData = lean.AddKData(window.nFreq);
}

void CLeanHost::Unsubscribe(SessionKey* key, const Window& window) {
    CLeanKey& lean = KeyOf(key);
    if (window.bTrades)
        lean.UnrefTick(zisim::kTickTrades);
    if (window.bBook)
        lean.UnrefTick(zisim::kTickBook);
    if (window.bKData)
        lean.RemoveKData(window.nFreq);
}

void CLeanHost::Search(int symbol) {
    const CString wanted = m_market.Text2(symbol);
    for (const auto& entry : m_entries) {
        const VUZorodir::StockAttr* attr = entry.second.pKey->Attr();
        if (attr && std::strncmp(attr->szText2, wanted.GetString(), sizeof attr->szText2) == 0)
            return;
    }
}

void CLeanHost::Reclaim() {
    // In symbol order, as a host that lists its symbols would, so that the market's symbols
    // stop moving in the library's order.
    for (int symbol : Registered()) {
        // Registered() returned a separate list, so End may erase during this loop, and each
        // symbol is still present when its turn comes. Kept entries can be below zero, hence the
        // <= test.
        const auto found = m_entries.find(Text(symbol));
        if (found->second.nUses <= 0)
            End(found);
    }
}

std::vector<int> CLeanHost::Registered() const {
    std::vector<int> symbols;
    symbols.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        symbols.push_back(entry.second.nSymbol);
    std::sort(symbols.begin(), symbols.end());
    return symbols;
}

// --- Notifications and reads ---

// Each notification is counted as the library's side counts it (CKeyCalls), so that both
// sides' spans hold the same bookkeeping of the simulator's.
void CLeanHost::Notify(SessionKey* key, VUZorodir::RTDataArgs* records, int count, bool oneByOne,
                       std::vector<VUZorodir::RTDataArgs*>& applied) {
    const zisim::CSpanTimer span(m_dTickSeconds, m_pMeter, zisim::Span::Tick);
    CLeanKey& lean = KeyOf(key);
    if (!oneByOne) {
        m_counts.Count(SimOp::OnSymbolTickNotify, lean.Notify(records, count, applied));
        return;
    }
    // One call per record, then a single quote refresh after the last, which is made and counted
    // even when there are no records.
    for (int i = 0; i < count; ++i)
        m_counts.Count(SimOp::OnSymbolTickListNotify, lean.NotifyOne(records + i, applied));
    m_counts.Count(SimOp::OnSymbolQuoteNotify, lean.RefreshQuote());
}

void CLeanHost::QuoteNotify(SessionKey* key) {
    m_counts.Count(SimOp::OnSymbolQuoteNotify, KeyOf(key).RefreshQuote());
}

void CLeanHost::MinuteData(SessionKey* key) {
    KeyOf(key).MinuteData();
    m_counts.Count(SimOp::OnMinDataNotify);
}

void CLeanHost::Sunrise(SessionKey* key) {
    m_counts.Count(SimOp::OnSymbolSunriseNotify, KeyOf(key).Sunrise());
}

bool CLeanHost::HistoryChange(SessionKey* key, const zisim::HistChange& change, int& bar,
                              int& last) {
    const bool taken = KeyOf(key).HistoryChange(change, bar, last);
    m_counts.Count(SimOp::OnHistDataChangeNotify, taken);
    return taken;
}

void CLeanHost::ReadQuote(SessionKey* key) {
    KeyOf(key).ReadQuote(m_format, m_counts);
}

void CLeanHost::ReadTicks(SessionKey* key) {
    KeyOf(key).ReadTicks(m_format, m_counts);
}

void CLeanHost::ReadChart(SessionKey* key, int freq) {
    KeyOf(key).ReadChart(freq, m_counts);
}

void CLeanHost::ReadRow(SessionKey* key) {
    KeyOf(key).ReadRow(m_format, m_counts);
}

// --- Watchlists ---

std::string CLeanHost::ListText(const std::vector<int>& symbols) const {
    std::string text;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        if (i > 0)
            text += ',';
        text += Text(symbols[i]);
    }
    return text;
}

unsigned long CLeanHost::AddList(const std::vector<int>& symbols) {
    for (int symbol : symbols)
        m_market.Watch(symbol);
    const unsigned long number = ZQAddQuote(ListText(symbols).c_str(), 1, kProxyMode);
    // Zero from the proxy and a number already held both fail before any use is taken, so the
    // caller has nothing to drop.
    if (number == 0 || !m_lists.insert(number).second)
        return 0;
    for (int symbol : symbols)
        Use(symbol, false);
    return number;
}

bool CLeanHost::UpdateList(unsigned long number, const std::vector<int>& before,
                           const std::vector<int>& after) {
    for (int symbol : after)
        m_market.Watch(symbol);
    if (!m_lists.count(number) ||
        ZQUpdateQuote(number, ListText(after).c_str(), 1, kProxyMode) == 0)
        return false;
    // Membership decides: going from {1, 2} to {2, 3} gives 3 a use, takes one from 1 and leaves 2
    // alone.
    const std::set<int> was(before.begin(), before.end());
    const std::set<int> is(after.begin(), after.end());
    for (int symbol : after) {
        if (!was.count(symbol))
            Use(symbol, false);
    }
    for (int symbol : before) {
        if (!is.count(symbol))
            Drop(symbol);
    }
    return true;
}

bool CLeanHost::RemoveList(unsigned long number, const std::vector<int>& symbols) {
    if (!m_lists.erase(number))
        return false;
    for (int symbol : symbols)
        Drop(symbol);
    ZQRemoveQuote(number, kProxyMode, kProxyMode);
    return true;
}

// --- Service-wide messages: each renewed symbol gets its objects anew ---

void CLeanHost::Renew(Entry& entry, const std::string& text) {
    // The new key is supplied first, then the assignment destroys the old one without storing it.
    // The use count and keep flag carry over, but handles to the old key are dead and must be
    // fetched again.
    entry.pKey = Supply(text);
}

std::vector<int> CLeanHost::RenewGroup(std::int16_t value) {
    std::vector<int> renewed;
    for (int symbol : Registered()) {
        const std::string text = Text(symbol);
        Entry& entry = m_entries.find(text)->second;
        const VUZorodir::StockAttr* attr = entry.pKey->Attr();
        // attr is not touched after Renew, which destroys the key it was read from. Renew leaves
        // the map's entries in place, so the reference stays good.
        if (attr && attr->nAttr112 == value) {
            Renew(entry, text);
            renewed.push_back(symbol);
        }
    }
    return renewed;
}

std::vector<int> CLeanHost::RenewListed(const std::vector<std::string>& texts,
                                        const std::vector<int>&) {
    std::vector<int> renewed;
    if (texts.empty() || texts.size() > static_cast<std::size_t>(VUZorodir::kListedMaxRecords))
        return renewed;
    for (const std::string& record : texts) {
        // "0007  " has its last non-blank at 3, so substr(0, 4) gives "0007". For an all-blank
        // record npos + 1 wraps to 0 and the text is empty.
        const std::string text = record.substr(0, record.find_last_not_of(' ') + 1);
        const auto found = m_entries.find(text);
        if (found == m_entries.end())
            continue;
        Renew(found->second, text);
        renewed.push_back(found->second.nSymbol);
    }
    return renewed;
}

// --- Checks and figures ---

void CLeanHost::Disagree(const std::string& note) {
    ++m_figures.nDisagreements;
    if (m_figures.vecDisagreements.size() < 20)
        m_figures.vecDisagreements.push_back(note);
}

zisim::LedgerFigures CLeanHost::Destroy() {
    // The keys must be gone before the ledger is read, or references they still hold would show in
    // its figures.
    m_store.clear();
    m_entries.clear();
    return zisim::ReadLedger(m_service);
}

zisim::PoolFigures CLeanHost::Figures() const {
    return m_figures;
}
