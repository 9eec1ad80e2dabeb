#include "sim/session/PoolClient.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "memservice/MemMessages.h"
#include "memservice/MemService.h"
#include "pool/StockkeyPoolMgr2.h"
#include "proxy/ProxyRecord.h"
#include "service/ServiceTypes.h"
#include "sim/session/Market.h"
#include "sim/session/NumberFormat.h"
#include "stockkey/StockKey2.h"

namespace zisim {

namespace {

const std::size_t kNotesKept = 20;

// The pool's stock keys go to the front end as the host's keys, and come back.
SessionKey* KeyOf(CStockKey2* stockKey) {
    return reinterpret_cast<SessionKey*>(stockKey);
}

CStockKey2& StockKeyOf(SessionKey* key) {
    return *reinterpret_cast<CStockKey2*>(key);
}

} // namespace

LedgerFigures ReadLedger(const zimem::CMemService& service) {
    LedgerFigures ledger;
    ledger.nServiceBinds = service.Calls(zimem::Op::GetStockKey);
    ledger.nPeakOutstanding = service.PeakOutstanding();
    ledger.nAcquisitions = service.Acquisitions();
    ledger.nOutstandingAfter = service.Outstanding();
    ledger.vecFaults = service.Faults();
    ledger.nProxyListsLeft = static_cast<long>(zqproxy::Lists().size());
    return ledger;
}

CPoolClient::CPoolClient(zimem::CMemService& service, CMarket& market, int maxUnused,
                         COpCounts& counts, VUZorodir::IFormatHelper& format, ISpanMeter* meter)
    : m_service(service), m_market(market), m_counts(counts), m_keys(counts, format),
      m_pMeter(meter), m_pPool(new CStockkeyPoolMgr2(maxUnused)),
      m_books(market.Count(), maxUnused), m_nServiceBaseline(service.Calls(zimem::Op::GetStockKey)),
      m_dOpenSeconds(0.0), m_dTickSeconds(0.0) {
    m_pPool->Init(&m_service);
}

CPoolClient::~CPoolClient() = default;

// --- Single symbols ---

bool CPoolClient::Open(int symbol, bool keep, Window& window, SessionKey*& key) {
    Expectation expectation = Expect();
    m_market.Watch(symbol);
    const CString id = m_market.Id(symbol);
    bool added = false;
    key = nullptr;
    {
        const CSpanTimer span(m_dOpenSeconds, m_pMeter, Span::Open);
        added = m_pPool->AddPoolStockKey(id, keep, true);
        if (added) {
            key = Get(symbol);
            if (key)
                Subscribe(key, window);
        }
    }
    m_counts.Count(SimOp::AddPoolStockKey, added);
    if (added)
        Note(expectation, m_books.Add(symbol, keep));
    else
        Disagree(fmt::format("AddPoolStockKey({}) refused", m_market.Id(symbol).GetString()));
    Settle(expectation, "AddPoolStockKey");
    return added;
}

void CPoolClient::Close(int symbol) {
    // Nothing is noted in this expectation, so Settle reports any stock key bound during the call.
    Expectation expectation = Expect();
    const bool given = m_pPool->DelPoolStockKey(m_market.Id(symbol));
    m_counts.Count(SimOp::DelPoolStockKey, given);
    m_books.Del(symbol);
    Settle(expectation, "DelPoolStockKey");
}

CStockKey2* CPoolClient::StockKey(int symbol) {
    CStockKey2* stockKey = m_pPool->GetPoolStockKey(m_market.Id(symbol));
    m_counts.Count(SimOp::GetPoolStockKey, stockKey != nullptr);
    return stockKey;
}

SessionKey* CPoolClient::Get(int symbol) {
    return KeyOf(StockKey(symbol));
}

void CPoolClient::Subscribe(SessionKey* key, Window& window) {
    m_keys.Subscribe(StockKeyOf(key), window);
}

void CPoolClient::Unsubscribe(SessionKey* key, const Window& window) {
    m_keys.Unsubscribe(StockKeyOf(key), window);
}

void CPoolClient::Search(int symbol) {
    CStockKey2* found = m_pPool->Search(m_market.Text2(symbol));
    m_counts.Count(SimOp::Search, found != nullptr);
    CStockKey2* expected = m_books.Registered(symbol) ? StockKey(symbol) : nullptr;
    if (found != expected)
        Disagree(fmt::format("Search({}) found {} stock key", m_market.Text2(symbol).GetString(),
                             found ? "another" : "no"));
}

void CPoolClient::Reclaim() {
    Expectation expectation = Expect();
    m_pPool->ReclaimPoolStockKey();
    m_counts.Count(SimOp::ReclaimPoolStockKey);
    m_books.Reclaim();
    Settle(expectation, "ReclaimPoolStockKey");
}

// --- Notifications and reads ---

void CPoolClient::Notify(SessionKey* key, VUZorodir::RTDataArgs* records, int count, bool oneByOne,
                         std::vector<VUZorodir::RTDataArgs*>& applied) {
    const CSpanTimer span(m_dTickSeconds, m_pMeter, Span::Tick);
    m_keys.Notify(StockKeyOf(key), records, count, oneByOne, applied);
}

void CPoolClient::QuoteNotify(SessionKey* key) {
    m_keys.QuoteNotify(StockKeyOf(key));
}

void CPoolClient::MinuteData(SessionKey* key) {
    m_keys.MinuteData(StockKeyOf(key));
}

void CPoolClient::Sunrise(SessionKey* key) {
    m_keys.Sunrise(StockKeyOf(key));
}

bool CPoolClient::HistoryChange(SessionKey* key, const HistChange& change, int& bar, int& last) {
    return m_keys.HistoryChange(StockKeyOf(key), change, bar, last);
}

void CPoolClient::ReadQuote(SessionKey* key) {
    m_keys.ReadQuote(StockKeyOf(key));
}

void CPoolClient::ReadTicks(SessionKey* key) {
    m_keys.ReadTicks(StockKeyOf(key));
}

void CPoolClient::ReadChart(SessionKey* key, int freq) {
    m_keys.ReadChart(StockKeyOf(key), freq);
}

void CPoolClient::ReadRow(SessionKey* key) {
    m_keys.ReadRow(StockKeyOf(key));
}

// --- Watchlists ---

unsigned long CPoolClient::AddList(const std::vector<int>& symbols) {
    Expectation expectation = Expect();
    for (int symbol : symbols)
        m_market.Watch(symbol);
    const unsigned long number = m_pPool->AddQuoteListWithData(ListText(symbols), true, true);
    m_counts.Count(SimOp::AddQuoteListWithData, number != 0);
    // Each listed symbol is booked as one use that is not kept; RemoveList takes the same uses
    // back one by one.
    for (int symbol : symbols)
        Note(expectation, m_books.Add(symbol, false));
    Settle(expectation, "AddQuoteListWithData");
    return number;
}

bool CPoolClient::UpdateList(unsigned long number, const std::vector<int>& before,
                             const std::vector<int>& after) {
    Expectation expectation = Expect();
    for (int symbol : after)
        m_market.Watch(symbol);
    const bool changed = m_pPool->UpdateQuoteListWithData(number, ListText(after), true, true);
    m_counts.Count(SimOp::UpdateQuoteListWithData, changed);
    if (changed) {
        // Only the differences between the lists change the books. From {3, 5} to {5, 8}, symbol 8
        // is added, 3 is dropped and 5 keeps its use. If the pool refuses the update, the books
        // stay as they were.
        const std::set<int> was(before.begin(), before.end());
        const std::set<int> is(after.begin(), after.end());
        for (int symbol : after) {
            if (!was.count(symbol))
                Note(expectation, m_books.Add(symbol, false));
        }
        for (int symbol : before) {
            if (!is.count(symbol))
                m_books.Del(symbol);
        }
        // Symbols of the list whose entries left the registry meanwhile come back.
        for (int symbol : after) {
            // This pass runs last because it asks for the registry as the adds and drops above
            // left it.
            if (!m_books.Registered(symbol))
                Note(expectation, m_books.Add(symbol, false));
        }
    }
    Settle(expectation, "UpdateQuoteListWithData");
    return changed;
}

bool CPoolClient::RemoveList(unsigned long number, const std::vector<int>& symbols) {
    Expectation expectation = Expect();
    const bool removed = m_pPool->RemoveQuoteListWithData(number);
    m_counts.Count(SimOp::RemoveQuoteListWithData, removed);
    for (int symbol : symbols)
        m_books.Del(symbol);
    if (!removed)
        Disagree(fmt::format("RemoveQuoteListWithData({}) refused", number));
    Settle(expectation, "RemoveQuoteListWithData");
    return removed;
}

// --- Service-wide messages ---

std::vector<int> CPoolClient::RenewGroup(std::int16_t value) {
    Expectation expectation = Expect();
    // The message has to be answered with 1 even when no registered symbol belongs to the group.
    const long handled = Notify(VUZorodir::kRenewByAttribute, zimem::RenewByAttributePayload(value),
                                SimOp::DoZQSDataNotify1);
    std::vector<int> renewed;
    for (int symbol : m_books.Registry()) {
        if (m_market.Group(symbol) == value) {
            Note(expectation, m_books.Renew(symbol));
            renewed.push_back(symbol);
        }
    }
    if (handled != 1)
        Disagree(fmt::format("DoZQSDataNotify(1, {}) gave {}", value, handled));
    Settle(expectation, "DoZQSDataNotify(1)");
    return renewed;
}

std::vector<int> CPoolClient::RenewListed(const std::vector<std::string>& texts,
                                          const std::vector<int>& named) {
    Expectation expectation = Expect();
    const long handled =
        Notify(VUZorodir::kRenewListed, zimem::RenewListedPayload(texts), SimOp::DoZQSDataNotify2);
    std::vector<int> renewed;
    // An empty list, or one longer than kListedMaxRecords, is expected to be refused as a whole:
    // the answer is 0 and no renewal is booked.
    const bool taken =
        !texts.empty() && texts.size() <= static_cast<std::size_t>(VUZorodir::kListedMaxRecords);
    for (std::size_t i = 0; taken && i < named.size(); ++i) {
        // A negative entry stands for a text without a symbol. It is passed over, as are symbols
        // that are not registered, and neither makes the message fail.
        if (named[i] >= 0 && m_books.Registered(named[i])) {
            Note(expectation, m_books.Renew(named[i]));
            renewed.push_back(named[i]);
        }
    }
    if (handled != (taken ? 1 : 0))
        Disagree(
            fmt::format("DoZQSDataNotify(2) with {} record(s) gave {}", texts.size(), handled));
    Settle(expectation, "DoZQSDataNotify(2)");
    return renewed;
}

// The payload is taken by value, so its buffer lives until the pool call has returned.
long CPoolClient::Notify(unsigned int message, std::vector<unsigned char> payload, SimOp op) {
    // The host hands the payload over by address, as the service gave it.
    const long handled =
        m_pPool->DoZQSDataNotify(message, reinterpret_cast<LONG_PTR>(payload.data()));
    m_counts.Count(op, handled != 0);
    return handled;
}

// --- Checks ---

void CPoolClient::Audit() {
    // The symbols nobody touched since the last audit were compared then.
    std::vector<int> symbols = m_books.Registry();
    symbols.insert(symbols.end(), m_vecLeft.begin(), m_vecLeft.end());
    std::sort(symbols.begin(), symbols.end());
    symbols.erase(std::unique(symbols.begin(), symbols.end()), symbols.end());
    m_vecLeft.clear();
    for (int symbol : symbols) {
        CStockKey2* stockKey = StockKey(symbol);
        if ((stockKey != nullptr) != m_books.Registered(symbol)) {
            Disagree(fmt::format("{} is {}registered", m_market.Id(symbol).GetString(),
                                 stockKey ? "" : "not "));
            continue;
        }
        if (!stockKey)
            continue;
        const long uses = m_pPool->UseCount(stockKey);
        m_counts.Count(SimOp::UseCount);
        if (uses != m_books.UseCount(symbol))
            Disagree(fmt::format("{} has {} use(s), expected {}", m_market.Id(symbol).GetString(),
                                 Grouped(uses), Grouped(m_books.UseCount(symbol))));
    }
    const long counted = m_service.Calls(zimem::Op::GetStockKey) - m_nServiceBaseline;
    if (counted != m_figures.nBound)
        Disagree(fmt::format("the service counted {} GetStockKey call(s), the pool calls {}",
                             Grouped(counted), Grouped(m_figures.nBound)));
}

LedgerFigures CPoolClient::Destroy() {
    m_pPool.reset();
    return ReadLedger(m_service);
}

void CPoolClient::Disagree(const std::string& note) {
    ++m_figures.nDisagreements;
    // The total keeps growing, but only the first notes are stored: 25 disagreements leave a count
    // of 25 and 20 notes.
    if (m_figures.vecDisagreements.size() < kNotesKept)
        m_figures.vecDisagreements.push_back(note);
}

// --- Books ---

CPoolClient::Expectation CPoolClient::Expect() const {
    return Expectation{m_service.Calls(zimem::Op::GetStockKey), 0, 0};
}

void CPoolClient::Note(Expectation& expectation, Supply supply) const {
    if (supply == Supply::None)
        return;
    // A reused stock key counts as requested as well, and Settle subtracts it again to get the
    // expected binds.
    ++expectation.nRequested;
    if (supply == Supply::Reused)
        ++expectation.nReused;
}

void CPoolClient::Settle(const Expectation& expectation, const char* call) {
    for (int symbol : m_books.TakeLeft()) {
        m_vecLeft.push_back(symbol);
        // A symbol can leave and come back within one operation, so it stops moving in the market
        // only if it is unregistered now. It stays in m_vecLeft for the next audit either way.
        if (!m_books.Registered(symbol))
            m_market.Unwatch(symbol);
    }
    const long binds = m_service.Calls(zimem::Op::GetStockKey) - expectation.nBefore;
    // Five requests of which two are reused should make the service count three binds.
    const long expected = expectation.nRequested - expectation.nReused;
    if (binds != expected)
        Disagree(fmt::format("{} bound {} stock key(s), expected {}", call, Grouped(binds),
                             Grouped(expected)));
    m_figures.nRequested += expectation.nRequested;
    m_figures.nBound += binds;
    // Reuse is derived from the binds that really happened, not from the prediction, so nRequested
    // stays the sum of nBound and nReused even after a disagreement.
    m_figures.nReused += expectation.nRequested - binds;
    m_figures.nPeakAlive = std::max(m_figures.nPeakAlive, m_books.Alive());
}

// Joins the ids with commas and no trailing one; an empty list gives an empty text.
CString CPoolClient::ListText(const std::vector<int>& symbols) const {
    std::string text;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        if (i > 0)
            text += ',';
        text += m_market.Id(symbols[i]).GetString();
    }
    return CString(text.c_str());
}

} // namespace zisim
