// CPoolModel: the soak's reference model of the pool, written from the library's documented
// behaviour rather than from its code: every manager's registry (symbol text to entry), the
// entries with their use counts and keep flags (shared between copied managers), the
// unused stores newest first with their maximums (shared likewise), the quote-list maps,
// the quote proxy's lists, every live stock key's binding and subscriptions, the tick and
// K-line objects they hold (shared between copies of a stock key), and the services' tick
// and K-data reference counts per symbol.
//
// Stock keys, entries, stores and service objects are named by numbers the model hands out;
// the soak maps them to the library's objects. Each step first states the faults it injects
// (BeginStep); the operations then give the results the library must give; EndStep drops
// whatever no manager reaches any more, as the library destroys it, and settles the service
// calls that those releases make.
//
// Running out of memory: the model numbers the points of a call where the headers give an
// outcome for it (FailHere); a step whose allocation failed is replayed on copies of the
// model with the failure at each point in turn, and the soak takes the copy that the
// library's books match.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "memservice/MemOp.h"
#include "tests/soak/SoakMarket.h"

namespace zisoak {

constexpr int kManagerSlots = 3;
constexpr int kLooseSlots = 2;
constexpr int kNoKey = -1;

struct ScriptedRefusal {
    zimem::Op eOp;
    int nTimes; // -1: always
    std::string strSymbol;
};

// What a step makes the services and the allocator do, as far as the books depend on it.
struct StepFaults {
    std::string strAttrRefused; // GetAttr fails for keys of this symbol (a service id)
    std::optional<std::string> optBindRefused; // GetStockKey fails for this text
    std::vector<ScriptedRefusal> vecRefusals;  // on both services, each its own count
    bool bRandomRefusals = false;
    bool bAllocFails = false; // the first new stock key of the step is not allocated
    bool bOther = false;      // other refusals, scripted or at random
    int nFailPoint = -1;      // memory runs out at this point of the step (see FailHere)
};

// Memory ran out at a point where the call passes the exception on.
struct ModelOutOfMemory {};

// A service's count for one symbol: a tick id's AddTickRef minus RemoveTickRef, or a
// frequency's AddKDataRef minus RemoveKDataRef; or a kind of service object of a symbol.
struct CounterKey {
    int nService;
    std::string strSymbol;
    bool bKData;
    int nNumber; // tick id or frequency

    bool operator<(const CounterKey& other) const {
        return std::tie(nService, strSymbol, bKData, nNumber) <
               std::tie(other.nService, other.strSymbol, other.bKData, other.nNumber);
    }
    bool operator==(const CounterKey& other) const { return !(*this < other) && !(other < *this); }
};

// Where a count lies. Exact but for the steps where random refusals, or scripted ones whose
// calls come in an order the headers do not fix, leave open which calls the service took.
struct CountRange {
    long nLow = 0;
    long nHigh = 0;
};

// A tick or K-line object that stock keys hold: copies of one stock key hold it together.
struct HeldObject {
    CounterKey key;
    int nHolders;
    bool bRefGone; // a copy gave the K-data reference back; the last holder does not
};

struct KeyModel {
    int nService = 0;            // 0: unbound
    std::string strSymbol;       // the service's id of the bound symbol
    std::map<int, int> mapTicks; // subscribed tick id to its object
    std::map<int, int> mapKData; // referenced frequency to its object
};

// A stock key, named so that it can be found in a copy of the model too.
struct KeyHandle {
    enum Kind { kNone, kPool, kLoose } eKind = kNone;
    int nNumber = 0; // the stock key's number, or the soak's own slot
};

struct EntryModel {
    int nKey;
    int nUseCount;
    bool bKeep;
};

struct StoreModel {
    std::vector<int> vecKeys; // newest first
    int nMaxSize;
};

struct ManagerModel {
    int nService = 0;
    std::map<std::string, int> mapRegistry; // symbol text to entry
    int nStore = 0;
    std::map<std::uint32_t, std::string> mapLists;
};

struct ProxyModel {
    std::uint32_t nNext = 1;
    std::map<std::uint32_t, std::string> mapLists;
};

class CPoolModel {
public:
    CPoolModel(const CSoakMarket& market1, const CSoakMarket& market2,
               std::uint32_t firstListNumber);

    void BeginStep(const StepFaults& faults);
    // Collects what no manager reaches and settles the releases' service calls; the step's
    // faults end here.
    void EndStep();
    const StepFaults& Faults() const { return m_faults; }
    // Failure points passed in this step; memory runs out at the given one when reached.
    int FailPoints() const { return m_nFailPoints; }
    void FailAt(int point) { m_faults.nFailPoint = point; }

    // --- Managers ---
    void Construct(int slot, int maxSize);
    void CopyConstruct(int slot, int source);
    void Assign(int target, int source);
    void Swap(int a, int b);
    void Destroy(int slot) { m_aManagers[slot].reset(); }
    bool Init(int slot, int service);

    // --- Single symbols ---
    bool AddPoolStockKey(int slot, const std::string& symbol, bool keep);
    bool DelPoolStockKey(int slot, const std::string& symbol);
    bool DelPoolStockKey(int slot, const KeyModel* key);
    int GetPoolStockKey(int slot, const std::string& symbol) const;
    int Search(int slot, const std::string& text) const;
    long UseCount(int slot, const KeyModel* key) const;
    void CheckStockkey(int slot, const std::string& list);
    void ClearPoolStockKey(int slot);
    void ReclaimPoolStockKey(int slot);
    bool RenewPoolStockKey(int slot, const std::string& symbol);
    void SetMaxUnusedPoolSize(int slot, int maxSize);
    int GetMaxUnusedPoolSize(int slot) const { return Store(slot).nMaxSize; }

    // --- Lists ---
    bool AddPoolStockKeys(int slot, const std::string& list, bool keep);
    std::uint32_t AddQuoteListWithData(int slot, const std::string& list);
    bool UpdateQuoteListWithData(int slot, std::uint32_t number, const std::string& list,
                                 bool proxyRefuses);
    bool RemoveQuoteListWithData(int slot, std::uint32_t number);

    // --- Service-wide messages ---
    long DoZQSDataNotify(int slot, unsigned message, const std::vector<unsigned char>* payload);

    // --- Stock keys ---
    KeyModel& Key(int id) { return m_mapKeys.at(id); }
    const KeyModel& Key(int id) const { return m_mapKeys.at(id); }
    KeyModel* Find(const KeyHandle& handle);
    // What GetAttrFieldString(kind, option, -1) gives under this step's faults.
    std::string AttrText(const KeyModel& key, int kind, int option) const;
    long AttrField(const KeyModel& key, int fieldId) const;
    // Whether the key's IsMyID(text) is true when the service refuses nothing.
    bool NamesKey(const KeyModel& key, const std::string& text) const;
    // A copy of a stock key: it holds the same objects.
    KeyModel CopyOf(const KeyModel& key);
    // Release(): gives back what the key holds (each object by its last holder), unbinds.
    void Release(KeyModel& key);
    // Create(service, text): releases, then binds to what the service gives (maybe nothing).
    void Bind(KeyModel& key, int service, const std::string& text);
    // Assignment: the target gives back what it held and holds what the source holds.
    void AssignKey(KeyModel& target, const KeyModel& source);
    // The subscriptions, given what the library answered (`threw` when memory ran out);
    // false when no service behaviour the step allows leads to that answer.
    bool RefTickID(KeyModel& key, int tickId, bool done, bool threw);
    bool UnrefTickID(KeyModel& key, int tickId, bool done);
    bool AddRefKData(KeyModel& key, int freq, bool done, bool threw);
    bool RemoveRefKData(KeyModel& key, int freq, bool done);
    const std::optional<KeyModel>& Loose(int slot) const { return m_aLoose[slot]; }
    KeyModel* LooseKey(int slot) { return m_aLoose[slot] ? &*m_aLoose[slot] : nullptr; }
    // The soak's own stock key in `slot` becomes `key` (already holding what it holds); the
    // one it replaces gives back what it held.
    void SetLoose(int slot, std::optional<KeyModel> key);

    // --- Books ---
    const std::optional<ManagerModel>& Manager(int slot) const { return m_aManagers[slot]; }
    const EntryModel& Entry(int id) const { return m_mapEntries.at(id); }
    const StoreModel& StoreOf(int slot) const { return Store(slot); }
    const ProxyModel& Proxy() const { return m_proxy; }
    const std::map<int, KeyModel>& Keys() const { return m_mapKeys; }
    const std::map<CounterKey, CountRange>& Counts() const { return m_mapCounts; }
    // The count the service gave, once it lay in its range: the model goes on from there.
    void Settle(const CounterKey& key, long count) { m_mapCounts[key] = {count, count}; }
    // The live tick and K-line objects per symbol and number, and a number that changes
    // whenever they do.
    const std::map<CounterKey, long>& Objects() const { return m_mapObjectCounts; }
    long ObjectsChanged() const { return m_nObjectsChanged; }
    bool Empty() const; // no manager and no loose stock key left

    static std::vector<std::string> Tokens(const std::string& list);
    static std::string TrimRight(std::string text);

private:
    int UsesToGiveBack(const ManagerModel& manager, const std::vector<std::string>& oldTokens,
                       const std::vector<std::string>& newTokens, std::size_t at) const;
    enum class Refusal { kNo, kYes, kMaybe };
    struct Script {
        int nTimes = 0;
        std::string strSymbol;
    };

    ManagerModel& Mutable(int slot) { return *m_aManagers[slot]; }
    StoreModel& Store(int slot) { return m_mapStores.at(Mutable(slot).nStore); }
    const StoreModel& Store(int slot) const { return m_mapStores.at(m_aManagers[slot]->nStore); }
    const CSoakMarket& Market(int service) const {
        return service == 1 ? *m_pMarket1 : *m_pMarket2;
    }
    bool FailHere() { return m_nFailPoints++ == m_faults.nFailPoint; }
    // `replacing`: the stock key a renewal replaces, which the store's match never is.
    int CreateStockKey(int slot, const std::string& symbol, int replacing = kNoKey);
    void PutStockKey(StoreModel& store, int key);
    void EnsureEntries(int slot, const std::vector<std::string>& tokens);
    void Collect();
    static void Trim(StoreModel& store);

    // Whether the service refuses this call of `op` for the symbol; a scripted refusal that
    // applies is used up.
    Refusal Refuses(int service, zimem::Op op, const std::string& symbol);
    void Shift(const CounterKey& key, long low, long high);
    // The calls of a tick subscription or a K-line reference.
    struct Subscription {
        bool bKData;
        zimem::Op eAdd, eGet, eGiveBack;
    };
    bool TakeRef(KeyModel& key, const Subscription& kind, int number, bool done, bool threw);
    CounterKey CountOf(const KeyModel& key, bool kdata, int number) const {
        return CounterKey{key.nService, key.strSymbol, kdata, number};
    }
    int NewObject(const CounterKey& key);
    // One holder lets go; true when that was the last.
    bool DropHolder(int object);
    void SettleReleases();

    const CSoakMarket* m_pMarket1;
    const CSoakMarket* m_pMarket2;
    StepFaults m_faults;
    int m_nFailPoints = 0;
    std::array<std::array<Script, zimem::kOpCount>, 3> m_aScripts; // by service number
    std::vector<CounterKey> m_vecReleaseCalls; // RemoveKDataRef calls of this step's releases
    std::array<std::optional<ManagerModel>, kManagerSlots> m_aManagers;
    std::array<std::optional<KeyModel>, kLooseSlots> m_aLoose;
    std::map<int, KeyModel> m_mapKeys;
    std::map<int, EntryModel> m_mapEntries;
    std::map<int, StoreModel> m_mapStores;
    std::map<int, HeldObject> m_mapObjects;
    std::map<CounterKey, long> m_mapObjectCounts;
    long m_nObjectsChanged = 0;
    std::vector<ScriptedRefusal> m_vecScripted; // the scripts set, to be cleared
    std::map<CounterKey, CountRange> m_mapCounts;
    ProxyModel m_proxy;
    int m_nNextId = 1;
};

} // namespace zisoak
