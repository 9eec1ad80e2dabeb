/*
 * Serves a fixed table of symbols to the library and keeps count of every reference it gives out.
 * GetStockKey makes a new key on the shared data of one symbol; the key in turn makes its quote,
 * tick and bar objects when first asked and keeps them. Quotes and ticks read and write that
 * shared data, so a trade put in through one key shows in the quotes of the others, while bars
 * belong to the key that made them. Tick and K-line objects need an accepted AddTickRef or
 * AddKDataRef first. Wrong calls are mostly counted as faults in the one ledger rather than
 * stopped.
 */
#include "HostService.h"

#include <cstring>

namespace host {

namespace {

// The quote fields this service has: 1 the last price, 2 the volume traded, 3 the
// reference price, 4 the day's high (0 before the first trade), 5 one it does not publish
// (-1). Other ids read 0.
constexpr int kFields = 6;
constexpr int kLast = 1, kVolume = 2, kReference = 3, kHigh = 4, kUnpublished = 5;

// kSeeds fills this by position, so the order of the members must match its rows. Prices are whole
// numbers with the point left out: 59850 with 2 decimals stands for 598.50, 21350 with 1 for
// 2135.0.
struct Seed {
    const char* symbol;
    const char* fullId;
    const char* name;
    std::int16_t group;
    std::int32_t attr110, attr111, decimals, lotSize;
    std::int32_t last, volume, reference;
    bool hasAttr, refusesQuote;
};

// Constant data only: nothing here needs running before the program starts. A stock's full
// identifier is its symbol; a futures contract's carries the market after a ".".
constexpr Seed kSeeds[] = {
    {"2330", "2330", "Alpha Semi", 7, 1, 0, 2, 1000, 59850, 1200, 59000, true, false},
    {"2454", "2454", "Beta Chips", 7, 1, 0, 2, 1000, 102500, 310, 103000, true, false},
    {"0050", "0050", "Index Fund 50", 9, 2, 0, 2, 1000, 13245, 5120, 13245, true, false},
    {"3008", "3008", "Gamma Optics", 7, 1, 0, 1, 1000, 21350, 88, 21000, true, false},
    {"6505", "6505", "Delta Petro", 9, 1, 0, 2, 1000, 8870, 2301, 8900, true, false},
    {"1101", "1101", "Epsilon Cement", 3, 1, 0, 2, 1000, 3315, 4410, 3300, true, false},
    {"1102", "1102", "Eta Cement", 3, 1, 0, 2, 1000, 4120, 1520, 4150, true, false},
    {"2603", "2603", "Zeta Marine", 5, 1, 0, 2, 1000, 18850, 9000, 18500, true, false},
    {"TXFM", "TXFM.FUT", "Index Future", 0, 6, 1, 0, 1, 17250, 45210, 17300, true, false},
    {"NOAT", "NOAT", "", 0, 0, 0, 0, 1000, 5000, 10, 5000, false, false},
    {"HALT", "HALT", "Halted Co", 4, 1, 0, 2, 1000, 1200, 0, 1200, true, true},
};

struct TickRecord {
    std::int32_t price;
    std::int32_t volume;
};

// Zeroing the whole field first supplies the terminator and leaves no stray bytes behind a shorter
// new text. A text of 60 characters going into a width of 54 keeps its first 53.
void CopyText(char* to, std::size_t width, const char* text) {
    std::memset(to, 0, width);
    const std::size_t length = std::strlen(text);
    std::memcpy(to, text, length < width ? length : width - 1);
}

} // namespace

// The live state of one symbol, made once per seed and referred to by all keys bound to it. The
// service owns it and deletes it only in its destructor.
struct CSymbolData {
    explicit CSymbolData(const Seed& seed)
        : symbol(seed.symbol), fullId(seed.fullId), group(seed.group), attr110(seed.attr110),
          attr111(seed.attr111), decimals(seed.decimals), lotSize(seed.lotSize),
          hasAttr(seed.hasAttr), refusesQuote(seed.refusesQuote), binds(0) {
        CopyText(name, sizeof name, seed.name);
        for (int i = 0; i < kFields; ++i)
            fields[i] = 0;
        // The day's high stays 0 here although trades are seeded below, so the first trade applied
        // with a price above 0 sets it. The seeded volume is likewise not the sum of those trades:
        // 2330 starts at 1200, its three trades make 350.
        fields[kLast] = seed.last;
        fields[kVolume] = seed.volume;
        fields[kReference] = seed.reference;
        fields[kUnpublished] = -1;
        // Three trades before the front end looked, and one best bid.
        ticks[0].push_back({seed.last - 50, 100});
        ticks[0].push_back({seed.last, 200});
        ticks[0].push_back({seed.last, 50});
        ticks[1].push_back({seed.last - 50, 30});
    }

    // A trade moves the quote; a best bid only joins its series.
    void Apply(int tickId, std::int32_t price, std::int32_t volume) {
        // tickId must be 1 or 2, as it is not checked here; CKey::GetTick refuses other ids before
        // it makes a CTicks.
        ticks[tickId - 1].push_back({price, volume});
        if (tickId != 1)
            return;
        fields[kLast] = price;
        fields[kVolume] += volume;
        if (price > fields[kHigh])
            fields[kHigh] = price;
    }

    // These two point at the string literals of kSeeds, which last as long as the program. The
    // name is an array of its own because Relist overwrites it.
    const char* symbol;
    const char* fullId;
    char name[54];
    std::int16_t group;
    std::int32_t attr110, attr111, decimals, lotSize;
    bool hasAttr, refusesQuote;
    std::int32_t fields[kFields];
    std::vector<TickRecord> ticks[2];
    int binds;
};

// ---- CCounted ------------------------------------------------------------------------------

CCounted::CCounted(CLedger& ledger) : m_ledger(ledger), m_out(0), m_holds(1) {
    // The object starts with one hold, its maker's, and nothing handed out. Until Drop gives that
    // hold up, m_holds is m_out + 1.
    ++m_ledger.alive;
}

CCounted::~CCounted() {
    --m_ledger.alive;
}

// Deletes through the virtual destructor, so a key ends its children too. Callers must not touch
// the object afterwards.
void CCounted::Drop() {
    if (--m_holds == 0)
        delete this;
}

// Raises both counts: m_out tells whether the library may still call, m_holds whether the object
// must stay alive.
void CCounted::HandOut() {
    ++m_out;
    ++m_holds;
    ++m_ledger.handed;
}

// A Release with nothing handed out stops before Drop; otherwise it would use up the maker's hold.
// The books are written first because Drop may delete this object.
void CCounted::GiveBack() {
    if (m_out == 0) {
        ++m_ledger.faults;
        return;
    }
    --m_out;
    ++m_ledger.returned;
    Drop();
}

// Only records the fault; the call that asked still goes on and answers as usual.
void CCounted::Used() {
    if (m_out == 0)
        ++m_ledger.faults;
}

// ---- CQuote --------------------------------------------------------------------------------

CQuote::CQuote(CService& service, CSymbolData& symbol)
    : CCounted(service.Books()), m_service(service), m_symbol(symbol) {}

CQuote* CQuote::Take() {
    HandOut();
    return this;
}

void CQuote::Release() {
    GiveBack();
}

// There is nothing to fetch, since GetField reads the shared fields directly. Reached may run host
// code from inside this call, and no member is used after it.
std::int32_t CQuote::Update(std::int32_t mode) {
    Used();
    if (mode != 1)
        ++m_ledger.faults;
    ++m_ledger.quoteRefreshes;
    m_service.Reached(CallPoint::kQuoteUpdate);
    return 1;
}

// Field 0 is inside the range but is never written after being zeroed, so it reads 0 like an
// unknown id.
std::int32_t CQuote::GetField(std::int32_t fieldId) {
    Used();
    return fieldId >= 0 && fieldId < kFields ? m_symbol.fields[fieldId] : 0;
}

// ---- CTicks --------------------------------------------------------------------------------

CTicks::CTicks(CLedger& ledger, CSymbolData& symbol, int tickId)
    : CCounted(ledger), m_symbol(symbol), m_tickId(tickId) {}

CTicks* CTicks::Take() {
    HandOut();
    return this;
}

void CTicks::Release() {
    GiveBack();
}

std::int32_t CTicks::GetTickSize() {
    Used();
    return static_cast<std::int32_t>(m_symbol.ticks[m_tickId - 1].size());
}

// With the four seeded records missing none, a series of size 3 maps -1 to index 2 and -3 to index
// 0; -4 gives -1, which is out of range and reads 0. An unknown selector2 reads 0 as well.
std::int32_t CTicks::GetField(std::int32_t selector1, std::int32_t selector2) {
    Used();
    const std::vector<TickRecord>& series = m_symbol.ticks[m_tickId - 1];
    const std::int32_t size = static_cast<std::int32_t>(series.size());
    const std::int32_t index = selector1 < 0 ? size + selector1 : selector1;
    if (index < 0 || index >= size)
        return 0;
    const TickRecord& record = series[static_cast<std::size_t>(index)];
    return selector2 == 0 ? record.price : selector2 == 1 ? record.volume : 0;
}

// Goes to the symbol's shared series, so the size seen through other keys grows too; for tick id 1
// the quote fields move with it.
std::int32_t CTicks::Update(std::int32_t value1, std::int32_t value2) {
    Used();
    m_symbol.Apply(m_tickId, value1, value2);
    return 1;
}

// ---- CBars ---------------------------------------------------------------------------------

CBars::CBars(CLedger& ledger, int freq, std::int32_t close)
    : CCounted(ledger), m_rtUpdates(0), m_histUpdates(0), m_minuteData(0), m_sunrises(0),
      m_lastHistFrom(-1) {
    // All bars start with the same close, and their volumes rise from 100 to 600. UpdateRT and
    // LastBar rely on there being at least one bar, and none is ever removed.
    for (std::int32_t i = 0; i < 6; ++i)
        m_bars.push_back({i * freq, close, 100 * (i + 1)});
}

CBars* CBars::Take() {
    HandOut();
    return this;
}

void CBars::Release() {
    GiveBack();
}

std::int32_t CBars::UpdateRT(std::int32_t value1, std::int32_t value2) {
    Used();
    ++m_rtUpdates;
    // (1, 0), which the library sends when it takes the object, carries no trade.
    if (value2 > 0) {
        // Without the test on value2, that opening (1, 0) would set the last close to 1. A real
        // trade of 50 takes the last bar's volume from 600 to 650.
        m_bars.back().close = value1;
        m_bars.back().volume += value2;
    }
    return 1;
}

// Leaves the bars as they are and keeps just the second argument for LastHistFrom, which reads -1
// until the first call.
std::int32_t CBars::UpdateHist(std::int32_t, std::int32_t hist2, std::int32_t, std::int32_t,
                               std::int32_t) {
    Used();
    ++m_histUpdates;
    m_lastHistFrom = hist2;
    return 1;
}

std::int32_t CBars::OnMinData() {
    Used();
    ++m_minuteData;
    return 1;
}

// Takes the first match, which is the earliest because bar times ascend. With times 0, 5, 10 and
// so on, value 6 gives index 2 from the start, but index 3 when from is 3. A start past the end
// gives -1.
std::int32_t CBars::FindIndex(std::int32_t value, std::int32_t from) {
    Used();
    const std::int32_t count = static_cast<std::int32_t>(m_bars.size());
    for (std::int32_t i = from < 0 ? 0 : from; i < count; ++i) {
        if (m_bars[static_cast<std::size_t>(i)].time >= value)
            return i;
    }
    return -1;
}

std::int32_t CBars::OnSunrise() {
    Used();
    ++m_sunrises;
    return 1;
}

// ---- CKey ----------------------------------------------------------------------------------

CKey::CKey(CService& service, CSymbolData& symbol)
    : CCounted(service.Books()), m_service(service), m_symbol(symbol), m_quote(nullptr) {
    // Clears the attributes not set below. The rest are copies, which is why a later Relist does
    // not reach a key already bound.
    std::memset(&m_attr, 0, sizeof m_attr);
    m_attr.nAttr112 = symbol.group;
    CopyText(m_attr.szSymbolID, sizeof m_attr.szSymbolID, symbol.fullId);
    CopyText(m_attr.szText2, sizeof m_attr.szText2, symbol.name);
    m_attr.nAttr110 = symbol.attr110;
    m_attr.nAttr111 = symbol.attr111;
    m_attr.nDecimal = symbol.decimals;
    for (int i = 0; i < kTickIds; ++i) {
        m_ticks[i] = nullptr;
        m_tickRefs[i] = 0;
    }
    for (int i = 0; i < kFrequencies; ++i) {
        m_bars[i] = nullptr;
        m_kdataRefs[i] = 0;
    }
}

// Gives up the key's own hold on each child. A child the library still holds lives on after the
// key, until its last Release.
CKey::~CKey() {
    if (m_quote)
        m_quote->Drop();
    for (CTicks* ticks : m_ticks) {
        if (ticks)
            ticks->Drop();
    }
    for (CBars* bars : m_bars) {
        if (bars)
            bars->Drop();
    }
}

CKey* CKey::Take() {
    HandOut();
    return this;
}

// The slot indexes both m_bars and m_kdataRefs, so kFrequencies must cover each value returned
// here.
int CKey::FrequencySlot(std::int32_t freq) {
    switch (freq) {
    case VUZorodir::FREQ_MIN1:
        return 0;
    case VUZorodir::FREQ_MIN5:
        return 1;
    case VUZorodir::FREQ_DAY:
        return 2;
    default:
        return -1;
    }
}

void CKey::Release() {
    GiveBack();
}

// The pointer leads into this key and is good only while the key lives. A nonzero `which` counts
// as a fault but gets the same answer; a symbol without attributes gives null.
const VUZorodir::StockAttr* CKey::GetAttr(std::int32_t which) {
    Used();
    if (which != 0)
        ++m_ledger.faults;
    return m_symbol.hasAttr ? &m_attr : nullptr;
}

std::int32_t CKey::RequestQuote() {
    Used();
    return m_symbol.refusesQuote ? 0 : 1;
}

// Counts per key, not per symbol. An unknown id is refused with 0 and is no fault.
std::int32_t CKey::AddTickRef(std::int32_t tickId) {
    Used();
    if (tickId < 1 || tickId > kTickIds)
        return 0;
    ++m_tickRefs[tickId - 1];
    return 1;
}

// The test for 0 keeps the count from going negative. Removing the last reference does not end a
// CTicks already made; the key holds that to its own end.
std::int32_t CKey::RemoveTickRef(std::int32_t tickId) {
    Used();
    if (tickId < 1 || tickId > kTickIds || m_tickRefs[tickId - 1] == 0)
        return 0;
    --m_tickRefs[tickId - 1];
    return 1;
}

// A kind other than 1 is a fault, while a frequency that is not served is an ordinary refusal.
std::int32_t CKey::AddKDataRef(std::int32_t kind, std::int32_t freq) {
    Used();
    const int slot = FrequencySlot(freq);
    if (kind != 1)
        ++m_ledger.faults;
    if (kind != 1 || slot < 0)
        return 0;
    ++m_kdataRefs[slot];
    return 1;
}

std::int32_t CKey::RemoveKDataRef(std::int32_t kind, std::int32_t freq) {
    Used();
    const int slot = FrequencySlot(freq);
    if (kind != 1)
        ++m_ledger.faults;
    if (kind != 1 || slot < 0 || m_kdataRefs[slot] == 0)
        return 0;
    --m_kdataRefs[slot];
    return 1;
}

// Takes either form of the identifier, so both "TXFM" and "TXFM.FUT" match the futures contract;
// null matches nothing.
std::int32_t CKey::IsMyID(const char* id) {
    Used();
    return id && (std::strcmp(id, m_symbol.symbol) == 0 || std::strcmp(id, m_symbol.fullId) == 0)
               ? 1
               : 0;
}

// One quote object per key: later calls hand out further references to it, each needing its own
// Release. Null goes with the 0 that RequestQuote gives for the same symbol.
VUZorodir::ISymbolQuote* CKey::GetQuote() {
    Used();
    if (m_symbol.refusesQuote)
        return nullptr;
    if (!m_quote)
        m_quote = new CQuote(m_service, m_symbol);
    return m_quote->Take();
}

VUZorodir::ISymbolTick* CKey::GetTick(std::int32_t tickId) {
    Used();
    // The library asks only after an accepted AddTickRef.
    if (tickId < 1 || tickId > kTickIds || m_tickRefs[tickId - 1] == 0) {
        ++m_ledger.faults;
        return nullptr;
    }
    // A reference to the slot, so that the new object is stored in m_ticks and found again on the
    // next call.
    CTicks*& ticks = m_ticks[tickId - 1];
    if (!ticks)
        ticks = new CTicks(m_ledger, m_symbol, tickId);
    return ticks->Take();
}

VUZorodir::ISymbolInstantKData* CKey::GetKData(std::int32_t kind, std::int32_t freq) {
    Used();
    const int slot = FrequencySlot(freq);
    if (kind != 1 || slot < 0 || m_kdataRefs[slot] == 0) {
        ++m_ledger.faults;
        return nullptr;
    }
    CBars*& bars = m_bars[slot];
    // The bars take the last price at the first request. Trades that arrive later through CTicks
    // do not reach them; only UpdateRT does.
    if (!bars)
        bars = new CBars(m_ledger, freq, m_symbol.fields[kLast]);
    return bars->Take();
}

// Depends on the order of FREQ_TYPE: FREQ_DAY and whatever is above it get the symbol's lot size,
// 1000 for 2330, and lower values get 1.
std::int32_t CKey::GetDBLotSize(VUZorodir::FREQ_TYPE freq) {
    Used();
    return freq >= VUZorodir::FREQ_DAY ? m_symbol.lotSize : 1;
}

int CKey::KDataRefs() const {
    int refs = 0;
    for (int each : m_kdataRefs)
        refs += each;
    return refs;
}

// ---- CService ------------------------------------------------------------------------------

CService::CService()
    : m_ledger{0, 0, 0, 0, 0, 0}, m_callPoint(CallPoint::kBind), m_callBack(nullptr),
      m_closed(false) {
    for (const Seed& seed : kSeeds)
        m_symbols.push_back(new CSymbolData(seed));
}

// Close comes first because keys are only dropped there. Objects still held outside refer to the
// symbol data and the ledger, so they must be released before the service goes.
CService::~CService() {
    Close();
    for (CSymbolData* symbol : m_symbols)
        delete symbol;
}

// Makes a new key on every call, even for a symbol bound before. Null and unknown identifiers give
// null without a fault; a call after Close is a fault. Find compares the short symbol only, so
// "TXFM.FUT" finds nothing.
VUZorodir::IStockKey* CService::GetStockKey(const char* symbolId) {
    if (m_closed) {
        ++m_ledger.faults;
        return nullptr;
    }
    CSymbolData* symbol = symbolId ? Find(symbolId) : nullptr;
    if (!symbol)
        return nullptr;
    // Comes before the key is made, so a Relist done by the host from inside the call already
    // shows in this key's attributes.
    Reached(CallPoint::kBind);
    CKey* key = new CKey(*this, *symbol);
    m_keys.push_back(key);
    ++symbol->binds;
    ++m_ledger.binds;
    return key->Take();
}

void CService::Relist(const char* symbol, const char* name, std::int16_t group) {
    if (CSymbolData* data = Find(symbol)) {
        CopyText(data->name, sizeof data->name, name);
        data->group = group;
    }
}

// Holds one arming at a time: a second call replaces the first, and a null host disarms.
void CService::CallBackAt(CallPoint point, IInsideCall* host) {
    m_callPoint = point;
    m_callBack = host;
}

void CService::Reached(CallPoint point) {
    if (!m_callBack || m_callPoint != point)
        return;
    IInsideCall* host = m_callBack;
    // Disarmed before the call, so that a nested GetStockKey or Update does not call back again,
    // and so that the host can arm anew from inside.
    m_callBack = nullptr;
    host->OnInsideCall();
}

int CService::BindsOf(const char* symbol) const {
    const CSymbolData* data = Find(symbol);
    return data ? data->binds : 0;
}

std::int32_t CService::LastPrice(const char* symbol) const {
    const CSymbolData* data = Find(symbol);
    return data ? data->fields[kLast] : 0;
}

// Gives 0 after Close, which empties m_keys, even if the library still holds keys with references.
int CService::KDataRefs() const {
    int refs = 0;
    for (const CKey* key : m_keys)
        refs += key->KDataRefs();
    return refs;
}

// The flag makes a second call harmless to the counts, as each key has just one service hold to
// drop. Dropped keys may be gone at once, hence the clearing of the list.
void CService::Close() {
    if (m_closed)
        return;
    m_closed = true;
    for (CKey* key : m_keys)
        key->Drop();
    m_keys.clear();
}

// `symbol` must not be null, as strcmp reads it; GetStockKey checks before calling.
CSymbolData* CService::Find(const char* symbol) const {
    for (CSymbolData* data : m_symbols) {
        if (std::strcmp(data->symbol, symbol) == 0)
            return data;
    }
    return nullptr;
}

} // namespace host
