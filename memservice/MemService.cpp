/*
 * Plays a market data service in memory and keeps books on what its callers do with it.
 * GetStockKey looks a text up among the registered symbols and makes a key. Later calls on the
 * objects come in through Check, which counts them, notes faults and runs callbacks set for tests.
 * An object stays in its slot of m_vecLive until its last reference goes, then waits in the
 * m_retired quarantine. A service destroyed with references outstanding hands its objects and
 * market to a process-wide heir. The books are changed without a lock, so calls have to come one
 * at a time.
 */
#include "memservice/MemService.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <tuple>

#include "memservice/internal/LetGoBooks.h"
#include "memservice/internal/MemObject.h"
#include "memservice/internal/MemObjects.h"

namespace zimem {

namespace {

// How many released objects are kept in memory (65536) before the oldest is freed. While an object
// is kept, a call on it still reaches Check and is noted as a fault instead of touching freed
// memory.
const std::size_t kDefaultQuarantine = 1 << 16;

// Apart from Check, which every call of every object runs: the text it builds would
// otherwise make each of those calls save and restore registers for it.
#if defined(__GNUC__)
__attribute__((noinline, cold))
#endif
void FlagCallAfterRelease(std::vector<std::string>& faults, const CMemObject& object, Op op) {
    // The fault is only noted; the call itself goes on. The text has the form "call after release:
    // <object name>: GetTick".
    faults.push_back("call after release: " + object.Name() + ": " + OpName(op));
}

std::atomic<long> g_nDestroyedWithReferences{0};

// Neither is ever destroyed: what they keep may still be called during the process's exit.
CMemService& Heir() {
    // Made on first need and held by a plain pointer, so its destructor never runs and it never
    // has to be orphaned itself.
    static CMemService* heir = new CMemService();
    return *heir;
}
// The markets of services destroyed with references outstanding, which the heir searches
// when an orphaned key asks after a symbol's text.
struct OrphanedMarket {
    // The orphaned objects still refer to the MemSymbol elements in here, so an entry must stay as
    // long as the heir keeps objects that use it.
    std::map<std::string, MemSymbol> mapSymbols;
    std::map<std::string, std::string> mapAliases;
};
std::deque<OrphanedMarket>& OrphanedMarkets() {
    static auto* markets = new std::deque<OrphanedMarket>();
    return *markets;
}
std::string& LastOrphanReport() {
    static auto* report = new std::string();
    return *report;
}

// Looks for an id first and for an alias second, so an id wins over an alias of the same text. An
// alias is followed one step only: one that names another alias, or an id not registered, gives
// null.
MemSymbol* FindIn(std::map<std::string, MemSymbol>& symbols,
                  const std::map<std::string, std::string>& aliases, const std::string& text) {
    auto found = symbols.find(text);
    if (found != symbols.end())
        return &found->second;
    auto alias = aliases.find(text);
    if (alias == aliases.end())
        return nullptr;
    found = symbols.find(alias->second);
    return found == symbols.end() ? nullptr : &found->second;
}

// Fills the field with zeros, then copies at most `width` bytes. A text that fills the width gets
// no terminating zero from here: "0005.HK" with a width of 4 leaves just "0005".
void CopyText(char* field, std::size_t width, const std::string& text) {
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

} // namespace

CMemService::CMemService()
    : m_nQuarantine(kDefaultQuarantine), m_nOutstanding(0), m_nPeakOutstanding(0),
      m_nAcquisitions(0), m_aCalls(), m_bLog(false), m_bAnyRefusal(false), m_dRandomRefusal(0.0),
      m_bAnyCallBack(false), m_nCallBacksRun(0), m_aCallBacksRun(), m_aRefused(),
      m_nUntakenGivenBack(0), m_szLastUntaken(), m_pLetGo(new CLetGoBooks()) {}

// With no references outstanding, the members simply go, and the quarantined objects with them.
// Otherwise the objects have to outlive the service.
CMemService::~CMemService() {
    if (m_nOutstanding > 0)
        Orphan();
}

long CMemService::DestroyedWithReferences() {
    return g_nDestroyedWithReferences.load();
}

std::string CMemService::LastDestroyedReport() {
    return LastOrphanReport();
}

const CMemService& CMemService::Orphanage() {
    return Heir();
}

// Moves the live objects, the quarantined ones and the market to the heir. It is noexcept because
// it runs in the destructor, so a failure after the objects are repointed ends in abort.
void CMemService::Orphan() noexcept {
    ++g_nDestroyedWithReferences;
    CMemService& heir = Heir();
    // Before anything that can fail: no object may point back here any more.
    for (auto& live : m_vecLive) {
        if (live)
            live->m_pService = &heir;
    }
    // Quarantined objects are repointed too, since a late call on one of them still goes to its
    // service.
    for (auto& retired : m_retired)
        retired->m_pService = &heir;
    try {
        // The report has to be made before the moves below: it reads the live objects, which are
        // gone from m_vecLive afterwards.
        LastOrphanReport() = Report();
        std::fprintf(stderr,
                     "zimem::CMemService destroyed while references are outstanding (it must "
                     "outlive every stock key and manager bound to it); the objects still held "
                     "go to the orphanage:\n%s",
                     LastOrphanReport().c_str());
        // A map's elements keep their addresses when it moves: the objects' symbols stay.
        OrphanedMarkets().push_back(
            OrphanedMarket{std::move(m_mapSymbols), std::move(m_mapAliases)});
        for (auto& live : m_vecLive) {
            if (!live)
                continue;
            // The heir takes over the count along with the object, so that later releases, which
            // now go to the heir, bring its own total down again. It is read before the move
            // empties `live`.
            heir.m_nOutstanding += live->References();
            heir.Keep(std::move(live));
        }
        for (auto& retired : m_retired)
            heir.m_retired.push_back(std::move(retired));
    } catch (...) {
        // The objects would be freed under the host's feet: stop here instead.
        std::fputs("zimem::CMemService: no memory to keep the objects still held\n", stderr);
        std::abort();
    }
}

// Gives a new key, or null for an unknown or refused text; a null `symbolId` counts as "". The
// refusal and the callback are matched against the text as given, so one set for "0005.HK" does
// not apply to a call with its alias "0005".
VUZorodir::IStockKey* CMemService::GetStockKey(const char* symbolId) {
    ++m_aCalls[static_cast<int>(Op::GetStockKey)];
    std::string text = symbolId ? symbolId : "";
    if (m_bLog)
        m_vecLog.push_back("service: GetStockKey(" + text + ")");
    m_pLetGo->Called(Op::GetStockKey);
    if (m_bAnyCallBack)
        RunCallBack(Op::GetStockKey, text);
    // Looked up after the callback, so that a symbol the callback has just added is found.
    MemSymbol* symbol = FindSymbol(text);
    // Asked even when the symbol is unknown, so such a call also uses up one of a counted
    // refusal's times.
    const bool refused = ShouldRefuse(Op::GetStockKey, text);
    CMemStockKey* key = symbol && !refused ? Make<CMemStockKey>(*symbol) : nullptr;
    // The books are told of a refusal as well, with a null key; only an unknown text is passed
    // over.
    if (symbol)
        m_pLetGo->Refreshed(key, *symbol);
    return key;
}

// --- Market data ---

MemSymbol& CMemService::AddSymbol(const std::string& id, const std::string& text2, int decimals) {
    // Adding an id again resets its attributes but keeps the element, so its quote fields and
    // ticks stay and references to it hold.
    MemSymbol& symbol = m_mapSymbols[id];
    symbol.strId = id;
    symbol.attr = VUZorodir::StockAttr();
    // The width is one less than the field, so a long text is cut and never reaches the last byte.
    CopyText(symbol.attr.szSymbolID, sizeof symbol.attr.szSymbolID - 1, id);
    CopyText(symbol.attr.szText2, sizeof symbol.attr.szText2 - 1, text2);
    symbol.attr.nDecimal = decimals;
    symbol.bHasAttr = true;
    return symbol;
}

// The id is not checked here but resolved at each lookup, so the alias may be added before its
// symbol. Adding the same alias again points it to the new id.
void CMemService::AddAlias(const std::string& id, const std::string& alias) {
    m_mapAliases[alias] = id;
}

MemSymbol* CMemService::FindSymbol(const std::string& text) {
    return FindIn(m_mapSymbols, m_mapAliases, text);
}

// Whether `text`, as id or alias, leads to this very symbol; elements are compared by address, not
// by content. Only the heir goes on to search the orphaned markets, because its keys' symbols live
// there and not in its own map.
bool CMemService::Names(const std::string& text, const MemSymbol& symbol) {
    if (FindSymbol(text) == &symbol)
        return true;
    if (this != &Heir())
        return false;
    for (OrphanedMarket& market : OrphanedMarkets()) {
        if (FindIn(market.mapSymbols, market.mapAliases, text) == &symbol)
            return true;
    }
    return false;
}

// Takes ids only, not aliases, and throws std::out_of_range for an id that was not added; the
// setters below inherit both.
MemSymbol& CMemService::Symbol(const std::string& id) {
    return m_mapSymbols.at(id);
}

void CMemService::SetQuoteField(const std::string& id, int fieldId, std::int32_t value) {
    Symbol(id).mapQuoteFields[fieldId] = value;
}

void CMemService::SetTickField(const std::string& id, int tickId, int selector1, int selector2,
                               std::int32_t value) {
    Symbol(id).mapTicks[tickId].mapFields[std::make_pair(selector1, selector2)] = value;
}

// Fills the market with ids "0000", "0001" and so on, repeatable for the same seed and standard
// library. The draws share one generator, so adding, dropping or reordering one changes the values
// that follow it.
void CMemService::PopulateMarket(int count, std::uint32_t seed, const std::string& suffix) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> price(500, 200000);
    std::uniform_int_distribution<int> volume(0, 5000000);
    std::uniform_int_distribution<int> group(0, kPopulatedGroups - 1);
    for (int i = 0; i < count; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "%04d", i);
        MemSymbol& symbol = AddSymbol(id + suffix, std::string("Name ") + id, 2);
        symbol.attr.nAttr112 = static_cast<std::int16_t>(group(rng));
        // A second draw, independent of the one above: about one symbol in kPopulatedGroups gets
        // 6.
        symbol.attr.nAttr110 = group(rng) == 0 ? 6 : 1;
        symbol.attr.nAttr111 = 1;
        int last = price(rng);
        symbol.mapQuoteFields[1] = last;             // last price
        // Integer division puts the previous close about 2% below the last price: 10000 gives
        // 10000 - 200 = 9800.
        symbol.mapQuoteFields[2] = last - last / 50; // previous close
        symbol.mapQuoteFields[3] = volume(rng);      // volume
        // With a suffix such as ".HK", the bare number also finds the symbol; without one, the id
        // is already the bare number.
        if (!suffix.empty())
            AddAlias(id + suffix, id);
    }
}

// --- Ledger ---

long CMemService::Outstanding(const void* object) const {
    for (const auto& live : m_vecLive) {
        const CMemObject* candidate = live.get();
        if (!candidate)
            continue;
        // The caller holds an interface pointer, whose address may differ from the object's own,
        // so the object is compared through each interface it has. An interface it lacks casts to
        // null and is skipped.
        const void* faces[] = {dynamic_cast<const VUZorodir::IStockKey*>(candidate),
                               dynamic_cast<const VUZorodir::ISymbolQuote*>(candidate),
                               dynamic_cast<const VUZorodir::ISymbolTick*>(candidate),
                               dynamic_cast<const VUZorodir::ISymbolInstantKData*>(candidate)};
        for (const void* face : faces) {
            if (face && face == object)
                return candidate->References();
        }
    }
    // Also the answer for an object in quarantine, which is no longer in m_vecLive.
    return 0;
}

long CMemService::OutstandingNamed(const std::string& name) const {
    long total = 0;
    for (const auto& live : m_vecLive) {
        if (live && live->Name() == name)
            total += live->References();
    }
    return total;
}

// Adds up the references of the live keys per symbol, kind and number: two keys of one symbol
// holding tick 5 once and twice give one entry of 3. The map's order sorts the result by symbol,
// with tick series before K-line data.
std::vector<CMemService::SeriesRef> CMemService::SeriesHeld() const {
    std::map<std::tuple<std::string, bool, int>, std::pair<long, long>> counts; // held, bare
    const auto add = [&](const CMemStockKey& key, bool kdata,
                         const std::pair<const int, long>& ref) {
        auto& count = counts[std::make_tuple(key.Symbol().strId, kdata, ref.first)];
        count.first += ref.second;
        count.second += key.BareRefs(kdata, ref.first);
    };
    for (const auto& live : m_vecLive) {
        const auto* key = dynamic_cast<const CMemStockKey*>(live.get());
        if (!key)
            continue;
        for (const auto& tick : key->TickRefs())
            add(*key, false, tick);
        for (const auto& kdata : key->KDataRefs())
            add(*key, true, kdata);
    }
    std::vector<SeriesRef> held;
    for (const auto& count : counts)
        held.push_back(SeriesRef{std::get<0>(count.first), std::get<1>(count.first),
                                 std::get<2>(count.first), count.second.first,
                                 count.second.second});
    return held;
}

namespace {

// "GetStockKey x2, AddTickRef x1" for the operations counted in `counts`, or "".
std::string CountsByOp(const long* counts) {
    std::string text;
    for (int op = 0; op < kOpCount; ++op) {
        if (counts[op] == 0)
            continue;
        text += (text.empty() ? "" : ", ") + std::string(OpName(static_cast<Op>(op))) + " x" +
                std::to_string(counts[op]);
    }
    return text;
}

} // namespace

std::string CMemService::Report() const {
    std::ostringstream out;
    out << m_nOutstanding << " reference(s) outstanding, " << m_vecFaults.size() << " fault(s)\n";
    std::vector<std::string> lines;
    for (const auto& live : m_vecLive) {
        if (live && live->References() > 0)
            lines.push_back("  held: " + live->Name() + " x" + std::to_string(live->References()));
    }
    // Slots are reused, so their order says nothing about age; sorting makes the report
    // independent of it.
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        out << line << "\n";
    for (const SeriesRef& series : SeriesHeld())
        out << "  subscribed: " << (series.bKData ? "K-line data " : "tick series ")
            << series.strSymbol << "/" << series.nNumber << " x" << series.nCount << " ("
            << (series.bKData ? "AddKDataRef without RemoveKDataRef"
                              : "AddTickRef without RemoveTickRef")
            << ")\n";
    for (const std::string& fault : m_vecFaults)
        out << "  fault: " << fault << "\n";
    if (m_nUntakenGivenBack > 0)
        out << "  given back without being taken: " << m_nUntakenGivenBack
            << " (the last: " << m_szLastUntaken << ")\n";
    const std::string refused = CountsByOp(m_aRefused);
    if (!refused.empty())
        out << "  refused: " << refused << "\n";
    const std::string callbacks = CountsByOp(m_aCallBacksRun);
    if (!callbacks.empty())
        out << "  callbacks run inside: " << callbacks << "\n";
    return out.str();
}

long CMemService::SeriesLetGoCount() const {
    return m_pLetGo->Count();
}

std::vector<CMemService::SeriesRef> CMemService::SeriesLetGo() const {
    return m_pLetGo->Last();
}

// Writes into a fixed buffer, cutting a long text, so that it needs no string of its own and can
// keep its noexcept promise.
void CMemService::TakenBackUntaken(const CMemObject& key, Op op, int number) noexcept {
    ++m_nUntakenGivenBack;
    std::snprintf(m_szLastUntaken, sizeof m_szLastUntaken, "%s(%d) on key %s", OpName(op), number,
                  key.Symbol().strId.c_str());
}

void CMemService::Acquired() {
    ++m_nAcquisitions;
    if (++m_nOutstanding > m_nPeakOutstanding)
        m_nPeakOutstanding = m_nOutstanding;
}

// Books one released reference and, when it was the last, moves the object from its slot to the
// quarantine.
void CMemService::Released(const CMemObject& object) {
    --m_nOutstanding;
    if (object.References() > 0)
        return;
    const std::size_t slot = object.m_nSlot;
    // A retired object keeps its old slot number, and the slot may since have gone to another
    // object, so the slot is acted on only if it still holds this one.
    if (slot >= m_vecLive.size() || m_vecLive[slot].get() != &object)
        return;
    // A Release may come from a destructor, so nothing here may throw: without memory to
    // quarantine the object it goes at once, and without memory to note its slot free the
    // slot stays unused.
    std::unique_ptr<CMemObject> retired = std::move(m_vecLive[slot]);
    try {
        // If this throws, `retired` still owns the object and frees it on return.
        m_retired.push_back(std::move(retired));
    } catch (const std::bad_alloc&) {
    }
    try {
        m_vecFreeSlots.push_back(slot);
    } catch (const std::bad_alloc&) {
    }
    // Frees the oldest first. With a limit of 0 this is the object just pushed, so it must not be
    // used after this point.
    if (m_retired.size() > m_nQuarantine)
        m_retired.pop_front();
}

// Takes the slot freed last, or adds one when none is free, so m_vecLive grows with the objects
// alive together and not with the number ever made.
void CMemService::Keep(std::unique_ptr<CMemObject> object) {
    std::size_t slot = m_vecLive.size();
    if (m_vecFreeSlots.empty()) {
        m_vecLive.emplace_back();
    } else {
        slot = m_vecFreeSlots.back();
        m_vecFreeSlots.pop_back();
    }
    object->m_nSlot = slot;
    m_vecLive[slot] = std::move(object);
}

// --- Call log ---

std::vector<std::string> CMemService::TakeLog() {
    std::vector<std::string> lines;
    lines.swap(m_vecLog);
    return lines;
}

// Books a call on an object and tells the caller whether to log it, so that the arguments need
// formatting only when the log is on. A Release without references left is not flagged here. The
// log switch is read last, so a callback that changes it affects this very call.
bool CMemService::Check(const CMemObject& object, Op op) {
    ++m_aCalls[static_cast<int>(op)];
    if (op != Op::Release && object.References() <= 0)
        FlagCallAfterRelease(m_vecFaults, object, op);
    m_pLetGo->Called(op);
    if (m_bAnyCallBack)
        RunCallBack(op, object.Symbol().strId);
    return m_bLog;
}

void CMemService::WriteLog(const CMemObject& object, Op op, const char* args) {
    m_vecLog.push_back(object.Name() + ": " + OpName(op) + "(" + args + ")");
}

// --- Refusals ---

void CMemService::Refuse(Op op, int times, const std::string& symbolId) {
    // Each operation has one slot, so a new refusal replaces the old one. A positive `times`
    // counts down, a negative one never runs out, and 0 refuses nothing; an empty symbol matches
    // every symbol.
    Refusal& refusal = m_aRefusals[static_cast<int>(op)];
    refusal.nTimes = times;
    refusal.strSymbol = symbolId;
    m_bAnyRefusal = true;
}

void CMemService::RefuseRandomly(double probability, std::uint32_t seed) {
    m_dRandomRefusal = probability;
    m_rng.seed(seed);
    m_bAnyRefusal = true;
}

void CMemService::ClearRefusals() {
    for (Refusal& refusal : m_aRefusals)
        refusal = Refusal();
    m_dRandomRefusal = 0.0;
    m_bAnyRefusal = false;
}

bool CMemService::ShouldRefuse(Op op, const MemSymbol& symbol) {
    return m_bAnyRefusal && ShouldRefuse(op, symbol.strId);
}

bool CMemService::ShouldRefuse(Op op, const std::string& symbolId) {
    if (!m_bAnyRefusal)
        return false;
    Refusal& refusal = m_aRefusals[static_cast<int>(op)];
    // A refusal set with Refuse comes first and applies to whatever operation it was set for;
    // IsRefusable limits only the random ones below.
    if (refusal.nTimes != 0 && (refusal.strSymbol.empty() || refusal.strSymbol == symbolId)) {
        if (refusal.nTimes > 0)
            --refusal.nTimes;
        ++m_aRefused[static_cast<int>(op)];
        return true;
    }
    // A number is drawn only when it can matter, so calls refused above do not advance the random
    // sequence. Draws lie in [0, 1), so a probability of 1 refuses every refusable call that gets
    // here.
    if (m_dRandomRefusal > 0.0 && IsRefusable(op) &&
        std::uniform_real_distribution<double>(0.0, 1.0)(m_rng) < m_dRandomRefusal) {
        ++m_aRefused[static_cast<int>(op)];
        return true;
    }
    return false;
}

// --- Callbacks ---

void CMemService::CallBack(Op op, std::function<void()> callback, int times,
                           const std::string& symbolId) {
    // Replaces the operation's callback but leaves bRunning alone, so one set from inside a
    // running callback waits until that one has returned. `times` counts as in Refuse.
    CallBackSlot& slot = m_aCallBacks[static_cast<int>(op)];
    slot.fnCall = std::move(callback);
    slot.nTimes = times;
    slot.strSymbol = symbolId;
    m_bAnyCallBack = true;
}

void CMemService::ClearCallBacks() {
    for (CallBackSlot& slot : m_aCallBacks) {
        // A callback that is running is a copy, and still running.
        const bool running = slot.bRunning;
        slot = CallBackSlot();
        slot.bRunning = running;
    }
    m_bAnyCallBack = false;
}

void CMemService::RunCallBack(Op op, const std::string& symbolId) {
    CallBackSlot& slot = m_aCallBacks[static_cast<int>(op)];
    // bRunning stops recursion: a callback on GetTick that calls GetTick itself gets a plain call.
    // Callbacks of other operations may still run inside it.
    if (slot.nTimes == 0 || slot.bRunning || !slot.fnCall ||
        (!slot.strSymbol.empty() && slot.strSymbol != symbolId))
        return;
    // Counted down before the call, because the callback may replace the slot, and a later
    // countdown would then hit the new one's times.
    if (slot.nTimes > 0)
        --slot.nTimes;
    ++m_nCallBacksRun;
    ++m_aCallBacksRun[static_cast<int>(op)];
    // Run a copy: the callback may set a new one for this very call.
    std::function<void()> call = slot.fnCall;
    slot.bRunning = true;
    // The callback's own calls are not the trail of the call it runs inside.
    struct Done {
        CallBackSlot& slot;
        CLetGoBooks& letGo;
        CLetGoBooks::Trail trail;
        // Runs also when the callback throws; otherwise the slot would stay marked as running and
        // its callback would never run again.
        ~Done() {
            slot.bRunning = false;
            letGo.Restore(trail);
        }
    } done{slot, *m_pLetGo, m_pLetGo->Saved()};
    call();
}

} // namespace zimem
