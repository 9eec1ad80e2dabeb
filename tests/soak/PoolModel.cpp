#include "tests/soak/PoolModel.h"

#include <algorithm>
#include <cstring>

#include "service/ServiceTypes.h"
#include "tests/soak/PlainText.h"

namespace zisoak {

namespace {

const char* const kUndefined = "UnDefine";
// The lowest 32-bit value, written as a subtraction because 2147483648L would not fit where long
// has 32 bits.
const long kMissing = -2147483647L - 1;

// How many uses a changed list takes or gives back for mine[at]: as many as `mine` names it
// more often than `other` does, all at its first place.
int Surplus(const std::vector<std::string>& mine, const std::vector<std::string>& other,
            std::size_t at) {
    const std::string& token = mine[at];
    if (std::find(mine.begin(), mine.end(), token) != mine.begin() + static_cast<long>(at))
        return 0;
    const long surplus =
        std::count(mine.begin(), mine.end(), token) - std::count(other.begin(), other.end(), token);
    return surplus > 0 ? static_cast<int>(surplus) : 0;
}

} // namespace

CPoolModel::CPoolModel(const CSoakMarket& market1, const CSoakMarket& market2,
                       std::uint32_t firstListNumber)
    : m_pMarket1(&market1), m_pMarket2(&market2) {
    m_proxy.nNext = firstListNumber;
}

void CPoolModel::BeginStep(const StepFaults& faults) {
    m_faults = faults;
    m_nFailPoints = 0;
    m_vecReleaseCalls.clear();
    // Clearing covers just the operations scripted for the previous step, which m_vecScripted
    // still names here. It may take the new list only after this loop, or old scripts would stay
    // in force.
    for (auto& scripts : m_aScripts) {
        for (const ScriptedRefusal& refusal : m_vecScripted)
            scripts[static_cast<int>(refusal.eOp)] = Script();
        // As the service takes them: a later refusal of the same call replaces the earlier.
        for (const ScriptedRefusal& refusal : faults.vecRefusals)
            scripts[static_cast<int>(refusal.eOp)] = Script{refusal.nTimes, refusal.strSymbol};
    }
    m_vecScripted = faults.vecRefusals;
}

void CPoolModel::EndStep() {
    // The order matters: Collect releases stock keys and so queues the last RemoveKDataRef calls,
    // SettleReleases weighs them against what is left of this step's scripts, and BeginStep then
    // wipes those scripts.
    Collect();
    SettleReleases();
    BeginStep(StepFaults());
}

// --- Managers ---

void CPoolModel::Construct(int slot, int maxSize) {
    // Stores, entries, stock keys and service objects draw their numbers from this one counter, so
    // a number names one thing in the whole model and is not handed out again.
    const int store = m_nNextId++;
    m_mapStores[store] = StoreModel{{}, maxSize};
    ManagerModel manager;
    manager.nStore = store;
    m_aManagers[slot] = manager;
}

void CPoolModel::CopyConstruct(int slot, int source) {
    // The copied registry and store number point at the same entries and store, so use counts and
    // unused stock keys are shared from here on. The quote lists are copied by value, and the copy
    // has no service until Init.
    ManagerModel copy = Mutable(source);
    copy.nService = 0;
    m_aManagers[slot] = copy;
}

void CPoolModel::Assign(int target, int source) {
    ManagerModel copy = Mutable(source);
    // The target keeps its own service and takes over everything else. Entries and the store it
    // named before stay in their maps until Collect finds that no manager names them.
    copy.nService = Mutable(target).nService;
    m_aManagers[target] = copy;
}

void CPoolModel::Swap(int a, int b) {
    // Registry, store and quote lists change places, but nService does not: each slot stays
    // attached to the service it was initialised with.
    ManagerModel& first = Mutable(a);
    ManagerModel& second = Mutable(b);
    std::swap(first.mapRegistry, second.mapRegistry);
    std::swap(first.nStore, second.nStore);
    std::swap(first.mapLists, second.mapLists);
}

bool CPoolModel::Init(int slot, int service) {
    if (service == 0)
        return false;
    Mutable(slot).nService = service;
    return true;
}

// --- Service calls and objects ---

CPoolModel::Refusal CPoolModel::Refuses(int service, zimem::Op op, const std::string& symbol) {
    Script& script = m_aScripts[static_cast<std::size_t>(service)][static_cast<int>(op)];
    // A script comes before random refusals, so kMaybe is given only when no script applies. An
    // empty script symbol matches all symbols, and a negative count refuses without being used up.
    // Each call here can consume a refusal, so callers must ask in the order in which the service
    // would be called, and only for calls that would be made.
    if (script.nTimes != 0 && (script.strSymbol.empty() || script.strSymbol == symbol)) {
        if (script.nTimes > 0)
            --script.nTimes;
        return Refusal::kYes;
    }
    return m_faults.bRandomRefusals ? Refusal::kMaybe : Refusal::kNo;
}

void CPoolModel::Shift(const CounterKey& key, long low, long high) {
    CountRange& range = m_mapCounts[key];
    range.nLow += low;
    range.nHigh += high;
}

int CPoolModel::NewObject(const CounterKey& key) {
    const int id = m_nNextId++;
    m_mapObjects[id] = HeldObject{key, 1, false};
    ++m_mapObjectCounts[key];
    ++m_nObjectsChanged;
    return id;
}

bool CPoolModel::DropHolder(int object) {
    auto held = m_mapObjects.find(object);
    if (--held->second.nHolders > 0)
        return false;
    // The count per key is lowered before the object is erased, since the key is read from the
    // object. A count that reaches zero is removed, so the map lists live objects only.
    auto count = m_mapObjectCounts.find(held->second.key);
    if (--count->second == 0)
        m_mapObjectCounts.erase(count);
    ++m_nObjectsChanged;
    m_mapObjects.erase(held);
    return true;
}

// The last holder of a K-line object gives back the key's K-data reference with it, unless
// a copy did so already. Several releases in one step may meet a scripted refusal that runs
// out partway; in which order they call is not the headers' to say, so when it matters the
// count is left open between what either order gives.
void CPoolModel::SettleReleases() {
    for (int service = 1; service <= 2; ++service) {
        const Script& script = m_aScripts[static_cast<std::size_t>(service)]
                                         [static_cast<int>(zimem::Op::RemoveKDataRef)];
        std::map<CounterKey, long> scripted;
        long matching = 0;
        for (const CounterKey& call : m_vecReleaseCalls) {
            if (call.nService != service)
                continue;
            // With random refusals each call may or may not have been taken, so only the lower end
            // moves: a range of 1 to 1 becomes 0 to 1.
            if (m_faults.bRandomRefusals) {
                Shift(call, -1, 0);
            } else if (script.nTimes != 0 &&
                       (script.strSymbol.empty() || script.strSymbol == call.strSymbol)) {
                ++scripted[call];
                ++matching;
            } else {
                Shift(call, -1, -1);
            }
        }
        if (script.nTimes < 0 || script.nTimes >= matching)
            continue; // all of them refused
        const long refused = script.nTimes;
        for (const auto& calls : scripted) {
            // Bounds how many of the remaining refusals could have hit this key. With 2 refusals
            // left, 3 calls for A and 1 for B, at most 1 can fall on B, so A was refused 1 or 2
            // times and its range moves by -2 and -1. B was refused 0 or 1 times and moves by -1
            // and 0.
            const long others = matching - calls.second;
            const long leastRefused = std::max(0L, refused - others);
            const long mostRefused = std::min(refused, calls.second);
            Shift(calls.first, -(calls.second - leastRefused), -(calls.second - mostRefused));
        }
    }
    m_vecReleaseCalls.clear();
}

// --- Stock keys ---

KeyModel* CPoolModel::Find(const KeyHandle& handle) {
    switch (handle.eKind) {
    case KeyHandle::kPool: {
        auto found = m_mapKeys.find(handle.nNumber);
        return found == m_mapKeys.end() ? nullptr : &found->second;
    }
    case KeyHandle::kLoose:
        return LooseKey(handle.nNumber);
    default:
        return nullptr;
    }
}

std::string CPoolModel::AttrText(const KeyModel& key, int kind, int option) const {
    // An unbound stock key, or one whose attributes are refused, answers with kUndefined rather
    // than an empty text. Lookups that compare this text can therefore match such a key under that
    // word.
    if (key.nService == 0 || key.strSymbol == m_faults.strAttrRefused)
        return kUndefined;
    const SymbolFacts& facts = Market(key.nService).Facts(key.strSymbol);
    if (!facts.bHasAttr)
        return kUndefined;
    std::string text;
    if (kind == 1) {
        text = facts.strIdText;
        // Option 7 cuts the text at its last point, so "a.b.c" gives "a.b"; a text without a point
        // stays whole. Other options leave the suffix on.
        if (option == 7) {
            const std::size_t point = text.rfind('.');
            if (point != std::string::npos)
                text = text.substr(0, point);
        }
    } else if (kind == 2) {
        text = facts.strText2;
    } else {
        text = kUndefined;
    }
    return TrimRight(text);
}

long CPoolModel::AttrField(const KeyModel& key, int fieldId) const {
    if (key.nService == 0 || key.strSymbol == m_faults.strAttrRefused)
        return kMissing;
    const SymbolFacts& facts = Market(key.nService).Facts(key.strSymbol);
    if (!facts.bHasAttr)
        return kMissing;
    switch (fieldId) {
    case 110:
    case 111:
        return 1; // the soak's market sets both to 1
    case 112:
        return facts.nAttr112;
    default:
        return kMissing;
    }
}

bool CPoolModel::NamesKey(const KeyModel& key, const std::string& text) const {
    if (text.empty() || key.nService == 0)
        return false;
    // The text is resolved to a symbol first and the ids are compared, so a text that differs from
    // the id still names the key when the market maps both to one symbol.
    const SymbolFacts* named = Market(key.nService).Lookup(text);
    return named && named->strId == key.strSymbol;
}

KeyModel CPoolModel::CopyOf(const KeyModel& key) {
    // Each object gains a holder for the copy, so the result must end up in a place that is later
    // released. A copy simply dropped would keep its objects alive in the books.
    for (const auto& tick : key.mapTicks)
        ++m_mapObjects.at(tick.second).nHolders;
    for (const auto& kdata : key.mapKData)
        ++m_mapObjects.at(kdata.second).nHolders;
    return key;
}

void CPoolModel::Release(KeyModel& key) {
    for (const auto& tick : key.mapTicks)
        DropHolder(tick.second);
    for (const auto& kdata : key.mapKData) {
        // Taken by value, because DropHolder erases the object when this was its last holder and
        // its key and bRefGone are still needed. The call is only queued here; its effect on the
        // count is worked out in SettleReleases. Tick objects queue no call.
        const HeldObject object = m_mapObjects.at(kdata.second);
        if (DropHolder(kdata.second) && !object.bRefGone)
            m_vecReleaseCalls.push_back(object.key);
    }
    key = KeyModel();
}

void CPoolModel::Bind(KeyModel& key, int service, const std::string& text) {
    // Releasing comes first, so a refused or unknown text leaves the key unbound instead of on its
    // former symbol.
    Release(key);
    if (m_faults.optBindRefused && *m_faults.optBindRefused == text)
        return;
    if (const SymbolFacts* facts = Market(service).Lookup(text)) {
        key.nService = service;
        key.strSymbol = facts->strId;
    }
}

void CPoolModel::AssignKey(KeyModel& target, const KeyModel& source) {
    if (&target == &source)
        return;
    // The source's objects gain their new holder before the target lets go. If both keys hold the
    // same object, its count thus does not touch zero, and no release call is queued for an object
    // that lives on.
    KeyModel copy = CopyOf(source);
    Release(target);
    target = copy;
}

void CPoolModel::SetLoose(int slot, std::optional<KeyModel> key) {
    // The new key is in place before the old one is released, and its objects already count it as
    // a holder, so whatever the two share survives. An empty `key` just clears the slot.
    std::optional<KeyModel> replaced = std::move(m_aLoose[slot]);
    m_aLoose[slot] = std::move(key);
    if (replaced)
        Release(*replaced);
}

// RefTickID and AddRefKData: the reference first (AddTickRef, AddKDataRef), then the object
// (GetTick, GetKData), which the stock key keeps unless it holds one for the number already;
// a refused object leaves the reference taken. When memory ran out (`threw`), the key's own
// allocations came first, and a reference the service accepted before its object's call
// threw is given back, which the service may refuse as any other.
bool CPoolModel::TakeRef(KeyModel& key, const Subscription& kind, int number, bool done,
                         bool threw) {
    if (key.nService == 0)
        return !done;
    const CounterKey count = CountOf(key, kind.bKData, number);
    const Refusal add = Refuses(key.nService, kind.eAdd, key.strSymbol);
    // The exception may have come before or after the service accepted the reference, so one that
    // might not be given back leaves the count open by 0 to 1. If the add was certainly refused,
    // the short circuit skips the question about giving back, and a scripted refusal of that call
    // is not used up.
    if (threw) {
        if (add != Refusal::kYes &&
            Refuses(key.nService, kind.eGiveBack, key.strSymbol) != Refusal::kNo)
            Shift(count, 0, 1);
        return true;
    }
    if (add == Refusal::kYes)
        return !done;
    const Refusal get = Refuses(key.nService, kind.eGet, key.strSymbol);
    if (done) {
        if (get == Refusal::kYes)
            return false;
        // Success proves that both calls were accepted, even under random refusals, so the count
        // moves exactly. A repeated subscription raises the count again but keeps the object
        // already held.
        Shift(count, 1, 1);
        std::map<int, int>& held = kind.bKData ? key.mapKData : key.mapTicks;
        if (!held.count(number))
            held[number] = NewObject(count);
        return true;
    }
    // The library reported failure though neither call could be refused: no allowed behaviour
    // explains it, so the answer is rejected.
    if (add == Refusal::kNo && get == Refusal::kNo)
        return false;
    if (add == Refusal::kNo)
        Shift(count, 1, 1); // the object was refused
    else if (get != Refusal::kNo)
        Shift(count, 0, 1); // either of them was
    return true;
}

bool CPoolModel::RefTickID(KeyModel& key, int tickId, bool done, bool threw) {
    static const Subscription ticks{false, zimem::Op::AddTickRef, zimem::Op::GetTick,
                                    zimem::Op::RemoveTickRef};
    return TakeRef(key, ticks, tickId, done, threw);
}

bool CPoolModel::UnrefTickID(KeyModel& key, int tickId, bool done) {
    if (key.nService == 0)
        return !done;
    const Refusal refusal = Refuses(key.nService, zimem::Op::RemoveTickRef, key.strSymbol);
    if (!done)
        return refusal != Refusal::kNo;
    if (refusal == Refusal::kYes)
        return false;
    // The count goes down whether or not the key holds an object for this id, because the service
    // call does not depend on one.
    Shift(CountOf(key, false, tickId), -1, -1);
    auto held = key.mapTicks.find(tickId);
    if (held != key.mapTicks.end()) {
        DropHolder(held->second);
        key.mapTicks.erase(held);
    }
    return true;
}

bool CPoolModel::AddRefKData(KeyModel& key, int freq, bool done, bool threw) {
    static const Subscription kdata{true, zimem::Op::AddKDataRef, zimem::Op::GetKData,
                                    zimem::Op::RemoveKDataRef};
    return TakeRef(key, kdata, freq, done, threw);
}

// The reference goes back first (RemoveKDataRef), then the object if the key holds one: by
// its last holder, or marked so that the last holder does not give the reference back again.
bool CPoolModel::RemoveRefKData(KeyModel& key, int freq, bool done) {
    if (key.nService == 0)
        return !done;
    const Refusal refusal = Refuses(key.nService, zimem::Op::RemoveKDataRef, key.strSymbol);
    const CounterKey count = CountOf(key, true, freq);
    auto held = key.mapKData.find(freq);
    if (done) {
        // Success needs both an accepted call and an object in the key; anything else contradicts
        // the library's answer.
        if (refusal == Refusal::kYes || held == key.mapKData.end())
            return false;
        Shift(count, -1, -1);
        HeldObject& object = m_mapObjects.at(held->second);
        // Marked before DropHolder, while the object surely exists. With two holders, this one
        // gives the reference back now, and the mark keeps Release from queuing a second call when
        // the other lets go. A sole holder needs no mark, as its object is erased here without
        // passing through Release.
        if (object.nHolders > 1)
            object.bRefGone = true;
        DropHolder(held->second);
        key.mapKData.erase(held);
        return true;
    }
    // With an object in the key, failure can only mean a refused call, so kNo contradicts it.
    // Without one, failure is the expected answer even when the service took the call, and the
    // count still has to move.
    if (refusal == Refusal::kYes || held != key.mapKData.end())
        return refusal != Refusal::kNo;
    // Given back at the service, though the key held no object for it.
    if (refusal == Refusal::kNo)
        Shift(count, -1, -1);
    else
        Shift(count, -1, 0);
    return true;
}

// --- Single symbols ---

int CPoolModel::CreateStockKey(int slot, const std::string& symbol, int replacing) {
    const ManagerModel& manager = *m_aManagers[slot];
    if (symbol.empty() || manager.nService == 0)
        return kNoKey;
    StoreModel& store = Store(slot);
    for (auto stored = store.vecKeys.begin(); stored != store.vecKeys.end(); ++stored) {
        // The store is searched by the full id text, suffix included. A match leaves the store, so
        // the same stock key is not handed out twice from there.
        if (AttrText(Key(*stored), 1, 8) == symbol) {
            const int key = *stored;
            if (key == replacing)
                break; // the store keeps it, and a new one is bound
            store.vecKeys.erase(stored);
            return key;
        }
    }
    // Tested after the store search, because reusing a stored key allocates no new one and must
    // leave the armed failure for a later symbol. The caller sees an ordinary failure, not an
    // exception.
    if (m_faults.bAllocFails) {
        m_faults.bAllocFails = false; // only the first allocation of the step fails
        return kNoKey;
    }
    if (FailHere()) // the stock key is not made
        return kNoKey;
    const int key = m_nNextId++;
    // The number is returned even if Bind found nothing, so a symbol unknown to the service still
    // gets a stock key, and with it an entry, only unbound.
    Bind(m_mapKeys[key], manager.nService, symbol);
    return key;
}

bool CPoolModel::AddPoolStockKey(int slot, const std::string& symbol, bool keep) {
    ManagerModel& manager = Mutable(slot);
    if (symbol.empty() || manager.nService == 0)
        return false;
    // A symbol already registered just gains a use: added twice, it has a use count of 2 and needs
    // two deletes. `keep` has no effect then; the flag from the first add stands.
    auto found = manager.mapRegistry.find(symbol);
    if (found != manager.mapRegistry.end()) {
        if (FailHere()) // the quote refresh binding the quote; the use is not counted then
            throw ModelOutOfMemory();
        ++m_mapEntries.at(found->second).nUseCount;
        return true;
    }
    // The entry, made before anything else; or the binding or the quote refresh, which the
    // call takes back as a whole.
    if (FailHere())
        throw ModelOutOfMemory();
    const int key = CreateStockKey(slot, symbol);
    if (key == kNoKey)
        return false;
    const int entry = m_nNextId++;
    m_mapEntries[entry] = EntryModel{key, 1, keep};
    manager.mapRegistry[symbol] = entry;
    return true;
}

void CPoolModel::PutStockKey(StoreModel& store, int key) {
    // Managers that share a store share their entries too, and each may give one back.
    if (std::find(store.vecKeys.begin(), store.vecKeys.end(), key) != store.vecKeys.end())
        return;
    // A maximum of 0 stores nothing. Both early returns come before FailHere, so a failure point
    // is counted only when the key is really about to be stored. A key not stored is released by
    // Collect unless something else still names it.
    if (store.nMaxSize == 0)
        return;
    if (FailHere()) // no memory to store it: let go
        return;
    store.vecKeys.insert(store.vecKeys.begin(), key);
    Trim(store);
}

void CPoolModel::Trim(StoreModel& store) {
    // The cast turns a negative maximum into a huge one, so -1 becomes 4294967295 and nothing is
    // cut. As the newest keys stand first, shrinking drops the oldest.
    const unsigned int maxSize = static_cast<unsigned int>(store.nMaxSize);
    if (store.vecKeys.size() > maxSize)
        store.vecKeys.resize(maxSize);
}

bool CPoolModel::DelPoolStockKey(int slot, const std::string& symbol) {
    if (symbol.empty())
        return false;
    ManagerModel& manager = Mutable(slot);
    auto found = manager.mapRegistry.find(symbol);
    if (found == manager.mapRegistry.end())
        return true;
    EntryModel& entry = m_mapEntries.at(found->second);
    // A kept entry stays registered even when its count falls to 0 or below. The entry can be
    // shared too: with one use and two managers, a delete through the first brings it to 0 and
    // stores the key, and a delete through the second brings it to -1 and offers the same key
    // again, which PutStockKey ignores.
    if (--entry.nUseCount > 0 || entry.bKeep)
        return true;
    PutStockKey(Store(slot), entry.nKey);
    manager.mapRegistry.erase(found);
    return true;
}

bool CPoolModel::DelPoolStockKey(int slot, const KeyModel* key) {
    // The registry is asked for the text cut by option 7, so an entry is found only if it was
    // registered under exactly that text. A bound but unregistered key gives true, as deleting an
    // unknown symbol does.
    return key ? DelPoolStockKey(slot, AttrText(*key, 1, 7)) : false;
}

int CPoolModel::GetPoolStockKey(int slot, const std::string& symbol) const {
    const ManagerModel& manager = *m_aManagers[slot];
    auto found = manager.mapRegistry.find(symbol);
    if (symbol.empty() || found == manager.mapRegistry.end())
        return kNoKey;
    return m_mapEntries.at(found->second).nKey;
}

int CPoolModel::Search(int slot, const std::string& text) const {
    // The registry is ordered by symbol text, so when several stock keys carry the same text, the
    // one with the lowest symbol is found.
    for (const auto& entry : m_aManagers[slot]->mapRegistry) {
        const int key = m_mapEntries.at(entry.second).nKey;
        if (AttrText(Key(key), 2, -1) == text)
            return key;
    }
    return kNoKey;
}

long CPoolModel::UseCount(int slot, const KeyModel* key) const {
    if (!key)
        return 0;
    const std::string symbol = AttrText(*key, 1, 7);
    const ManagerModel& manager = *m_aManagers[slot];
    auto found = manager.mapRegistry.find(symbol);
    if (symbol.empty() || found == manager.mapRegistry.end())
        return 0;
    return m_mapEntries.at(found->second).nUseCount;
}

void CPoolModel::EnsureEntries(int slot, const std::vector<std::string>& tokens) {
    for (const std::string& token : tokens) {
        // Registered symbols gain no use here. A symbol listed twice is added once, since the
        // second look finds the entry, and an empty piece is turned down by AddPoolStockKey.
        if (GetPoolStockKey(slot, token) == kNoKey)
            AddPoolStockKey(slot, token, false);
    }
}

void CPoolModel::CheckStockkey(int slot, const std::string& list) {
    if (Mutable(slot).nService == 0)
        return;
    if (FailHere()) // splitting the list
        throw ModelOutOfMemory();
    EnsureEntries(slot, Tokens(list));
}

void CPoolModel::ClearPoolStockKey(int slot) {
    // The stock keys do not pass into the store. Managers that share the store find it empty as
    // well, but their own registries keep their entries.
    Mutable(slot).mapRegistry.clear();
    Store(slot).vecKeys.clear();
}

void CPoolModel::ReclaimPoolStockKey(int slot) {
    ManagerModel& manager = Mutable(slot);
    for (auto entry = manager.mapRegistry.begin(); entry != manager.mapRegistry.end();) {
        const EntryModel& books = m_mapEntries.at(entry->second);
        // The keep flag is not looked at: this is where a kept entry without uses finally goes.
        // Keys enter the store in symbol order, so the last symbol ends up in front.
        if (books.nUseCount > 0) {
            ++entry;
            continue;
        }
        PutStockKey(Store(slot), books.nKey);
        entry = manager.mapRegistry.erase(entry);
    }
}

bool CPoolModel::RenewPoolStockKey(int slot, const std::string& symbol) {
    ManagerModel& manager = Mutable(slot);
    if (manager.nService == 0)
        return false;
    auto found = manager.mapRegistry.find(symbol);
    if (found == manager.mapRegistry.end())
        return false;
    if (FailHere()) // binding or refreshing the new stock key: the entry is unchanged
        throw ModelOutOfMemory();
    EntryModel& entry = m_mapEntries.at(found->second);
    // The store may itself hold the key being replaced, put there through another manager that
    // shares the entry. Passing it as `replacing` makes sure that a different stock key comes
    // back.
    const int key = CreateStockKey(slot, symbol, entry.nKey);
    if (key == kNoKey)
        return false;
    // Only the key changes: use count and keep flag stay, and managers sharing the entry see the
    // new key at once. The old one is not put in the store.
    entry.nKey = key;
    return true;
}

void CPoolModel::SetMaxUnusedPoolSize(int slot, int maxSize) {
    StoreModel& store = Store(slot);
    store.nMaxSize = maxSize;
    Trim(store);
}

// --- Lists ---

std::vector<std::string> CPoolModel::Tokens(const std::string& list) {
    return plaintext::Tokens(list);
}

std::string CPoolModel::TrimRight(std::string text) {
    return plaintext::TrimRight(text);
}

bool CPoolModel::AddPoolStockKeys(int slot, const std::string& list, bool keep) {
    if (Mutable(slot).nService == 0)
        return false;
    if (FailHere()) // splitting the list, before the proxy hears of it
        throw ModelOutOfMemory();
    // The number is used up even though the list leaves the proxy again before the call returns,
    // so the next quote list gets a higher one.
    const std::uint32_t number = m_proxy.nNext++;
    m_proxy.mapLists[number] = list;
    const std::vector<std::string> tokens = Tokens(list);
    std::vector<bool> taken(tokens.size(), false);
    bool all = true;
    std::size_t next = 0;
    try {
        for (; next < tokens.size(); ++next) {
            taken[next] = AddPoolStockKey(slot, tokens[next], keep);
            all = taken[next] && all;
        }
    } catch (const ModelOutOfMemory&) {
        // `next` still points at the symbol that threw, which took no use. For "A,B,A" failing at
        // the third piece, A and B each give back one use. Symbols that merely failed are skipped,
        // or they would take a use away from someone else.
        for (std::size_t i = 0; i < next; ++i) {
            if (taken[i])
                DelPoolStockKey(slot, tokens[i]);
        }
        m_proxy.mapLists.erase(number);
        throw;
    }
    m_proxy.mapLists.erase(number);
    return all;
}

std::uint32_t CPoolModel::AddQuoteListWithData(int slot, const std::string& list) {
    if (Mutable(slot).nService == 0)
        return 0;
    if (FailHere()) // splitting the list and the node that remembers it
        throw ModelOutOfMemory();
    const std::uint32_t number = m_proxy.nNext++;
    m_proxy.mapLists[number] = list;
    // 0 reads as failure, so it is ended at once; a number the manager holds already names that
    // list, which stays as it was. Either way no use is taken.
    if (number == 0) {
        m_proxy.mapLists.erase(number);
        return 0;
    }
    if (Mutable(slot).mapLists.count(number) != 0)
        return 0;
    const std::vector<std::string> tokens = Tokens(list);
    std::vector<bool> taken(tokens.size(), false);
    std::size_t next = 0;
    try {
        for (; next < tokens.size(); ++next)
            taken[next] = AddPoolStockKey(slot, tokens[next], false);
    } catch (const ModelOutOfMemory&) {
        for (std::size_t i = 0; i < next; ++i) {
            if (taken[i])
                DelPoolStockKey(slot, tokens[i]);
        }
        m_proxy.mapLists.erase(number);
        throw;
    }
    Mutable(slot).mapLists[number] = list;
    return number;
}

// The surplus of oldTokens[at], but never the last use of a symbol the new list still names.
int CPoolModel::UsesToGiveBack(const ManagerModel& manager,
                               const std::vector<std::string>& oldTokens,
                               const std::vector<std::string>& newTokens, std::size_t at) const {
    const int surplus = Surplus(oldTokens, newTokens, at);
    if (surplus == 0 ||
        std::find(newTokens.begin(), newTokens.end(), oldTokens[at]) == newTokens.end())
        return surplus;
    auto found = manager.mapRegistry.find(oldTokens[at]);
    const int spare =
        found == manager.mapRegistry.end() ? 0 : m_mapEntries.at(found->second).nUseCount - 1;
    return std::max(0, std::min(surplus, spare));
}

bool CPoolModel::UpdateQuoteListWithData(int slot, std::uint32_t number, const std::string& list,
                                         bool proxyRefuses) {
    ManagerModel& manager = Mutable(slot);
    if (manager.nService == 0)
        return false;
    auto stored = manager.mapLists.find(number);
    if (stored == manager.mapLists.end())
        return false;
    if (FailHere()) // splitting and copying both lists, before the proxy is asked
        throw ModelOutOfMemory();
    // The proxy takes updates of the lists it knows only, and refuses when told to.
    auto known = m_proxy.mapLists.find(stored->first);
    if (known == m_proxy.mapLists.end() || proxyRefuses)
        return false;
    known->second = list;
    const std::vector<std::string> oldTokens = Tokens(stored->second);
    const std::vector<std::string> newTokens = Tokens(list);
    stored->second = list;
    // Memory running out from here on passes through: the new symbols from there on get no
    // use, and the lost ones have theirs back all the same.
    auto giveBackLost = [&] {
        for (std::size_t at = 0; at < oldTokens.size(); ++at) {
            for (int n = UsesToGiveBack(manager, oldTokens, newTokens, at); n > 0; --n)
                DelPoolStockKey(slot, oldTokens[at]);
        }
    };
    try {
        for (std::size_t at = 0; at < newTokens.size(); ++at) {
            for (int n = Surplus(newTokens, oldTokens, at); n > 0; --n)
                AddPoolStockKey(slot, newTokens[at], false);
        }
    } catch (const ModelOutOfMemory&) {
        giveBackLost();
        throw;
    }
    giveBackLost();
    EnsureEntries(slot, newTokens);
    return true;
}

bool CPoolModel::RemoveQuoteListWithData(int slot, std::uint32_t number) {
    ManagerModel& manager = Mutable(slot);
    auto stored = manager.mapLists.find(number);
    if (stored == manager.mapLists.end())
        return false;
    if (FailHere()) // splitting the list changes nothing
        throw ModelOutOfMemory();
    bool all = true;
    // The delete stands left of && so that it runs for each symbol even after one has failed. An
    // empty piece counts as a failure: removing "A,,B" gives back A and B but returns false.
    for (const std::string& token : Tokens(stored->second))
        all = DelPoolStockKey(slot, token) && all;
    const std::uint32_t key = stored->first;
    manager.mapLists.erase(stored);
    m_proxy.mapLists.erase(key);
    return all;
}

// --- Service-wide messages ---

long CPoolModel::DoZQSDataNotify(int slot, unsigned message,
                                 const std::vector<unsigned char>* payload) {
    if ((message != 1 && message != 2) || !payload)
        return 0;
    const ManagerModel& manager = *m_aManagers[slot];
    if (message == 1) {
        // A signed 16-bit number, low byte first: the bytes 0x34 0x12 give 4660, and 0xFF 0xFF
        // give -1. The payload must hold at least these two bytes.
        const long value = static_cast<std::int16_t>((*payload)[0] | ((*payload)[1] << 8));
        for (const auto& entry : manager.mapRegistry) {
            // Renewing swaps the key inside the entry and leaves the registry itself alone, so the
            // loop's iterator stays valid. Keys without the field answer kMissing, which lies
            // outside the 16-bit range and cannot match.
            if (AttrField(Key(m_mapEntries.at(entry.second).nKey), 112) == value)
                RenewPoolStockKey(slot, entry.first);
        }
        return 1;
    }
    // Four bytes, low byte first, joined as unsigned so that the top byte can be shifted into the
    // sign bit. The payload must be long enough for the records this count promises.
    const std::int32_t count = static_cast<std::int32_t>(
        static_cast<std::uint32_t>((*payload)[0]) | static_cast<std::uint32_t>((*payload)[1]) << 8 |
        static_cast<std::uint32_t>((*payload)[2]) << 16 |
        static_cast<std::uint32_t>((*payload)[3]) << 24);
    if (count < 1 || count > VUZorodir::kListedMaxRecords)
        return 0;
    // Memory running out partway leaves the entries renewed before with their new stock keys.
    for (int i = 0; i < count; ++i) {
        if (FailHere()) // the record's text
            throw ModelOutOfMemory();
        const char* record = reinterpret_cast<const char*>(payload->data()) +
                             VUZorodir::ListedRecordOffset(static_cast<std::size_t>(i));
        const std::string text =
            TrimRight(plaintext::WithinWidth(record, VUZorodir::kListedRecordWidth));
        // Symbols this manager does not have are passed over, and one listed twice is renewed
        // twice. The message still returns 1 when nothing was renewed.
        if (manager.mapRegistry.count(text))
            RenewPoolStockKey(slot, text);
    }
    return 1;
}

// --- Books ---

bool CPoolModel::Empty() const {
    for (const auto& manager : m_aManagers) {
        if (manager)
            return false;
    }
    for (const auto& key : m_aLoose) {
        if (key)
            return false;
    }
    return true;
}

void CPoolModel::Collect() {
    // Works from the managers outwards: registries decide which entries stay, and surviving
    // entries and stores then decide which stock keys stay. Keys must come last, or one named only
    // by a dead entry would be kept. The soak's loose keys live outside m_mapKeys and are not
    // touched.
    std::set<int> entries, stores, keys;
    for (const auto& manager : m_aManagers) {
        if (!manager)
            continue;
        stores.insert(manager->nStore);
        for (const auto& entry : manager->mapRegistry)
            entries.insert(entry.second);
    }
    for (auto entry = m_mapEntries.begin(); entry != m_mapEntries.end();) {
        if (entries.count(entry->first)) {
            keys.insert(entry->second.nKey);
            ++entry;
        } else {
            entry = m_mapEntries.erase(entry);
        }
    }
    for (auto store = m_mapStores.begin(); store != m_mapStores.end();) {
        if (stores.count(store->first)) {
            keys.insert(store->second.vecKeys.begin(), store->second.vecKeys.end());
            ++store;
        } else {
            store = m_mapStores.erase(store);
        }
    }
    for (auto key = m_mapKeys.begin(); key != m_mapKeys.end();) {
        if (keys.count(key->first)) {
            ++key;
        } else {
            // Released before it is erased, so that its objects lose this holder and the K-data
            // calls due are queued for SettleReleases. An object shared with a loose copy lives
            // on.
            Release(key->second);
            key = m_mapKeys.erase(key);
        }
    }
}

} // namespace zisoak
