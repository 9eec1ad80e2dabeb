// CPoolModel: the soak's reference model of the pool, written from the library's documented
// behaviour rather than from its code: every manager's registry (symbol text to entry), the
// entries with their use counts and keep flags (shared between copied managers), the
// unused stores newest first with their maximums (shared likewise), the quote-list maps,
// the quote proxy's lists, and every live stock key's binding and subscriptions.
//
// Stock keys, entries and stores are named by numbers the model hands out; the soak maps
// them to the library's objects. Each step first states the faults it injects
// (BeginStep); the operations then give the results the library must give. Collect drops
// whatever no manager reaches any more, as the library destroys it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/soak/SoakMarket.h"

namespace zisoak {

constexpr int kManagerSlots = 3;
constexpr int kLooseSlots = 2;
constexpr int kNoKey = -1;

// What a step makes the service and the allocator do, as far as the books depend on it.
struct StepFaults {
    std::string strAttrRefused; // GetAttr fails for keys of this symbol (a service id)
    std::optional<std::string> optBindRefused; // GetStockKey fails for this text
    bool bAllocFails = false; // the first new stock key of the step is not allocated
    bool bOther = false;      // other refusals, scripted or at random
};

struct KeyModel {
    int nService = 0;       // 0: unbound
    std::string strSymbol;  // the service's id of the bound symbol
    std::set<int> setTicks; // subscribed tick ids
    std::set<int> setKData; // referenced frequencies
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
    int nRefuseUpdates = 0;
};

class CPoolModel {
public:
    CPoolModel(const CSoakMarket& market1, const CSoakMarket& market2,
               std::uint32_t firstListNumber);

    void BeginStep(const StepFaults& faults) { m_faults = faults; }
    const StepFaults& Faults() const { return m_faults; }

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
    unsigned long AddQuoteListWithData(int slot, const std::string& list);
    bool UpdateQuoteListWithData(int slot, unsigned long number, const std::string& list,
                                 bool proxyRefuses);
    bool RemoveQuoteListWithData(int slot, unsigned long number);

    // --- Service-wide messages ---
    long DoZQSDataNotify(int slot, unsigned message, const std::vector<unsigned char>* payload);

    // --- Stock keys ---
    KeyModel& Key(int id) { return m_mapKeys.at(id); }
    const KeyModel& Key(int id) const { return m_mapKeys.at(id); }
    // What GetAttrFieldString(kind, option, -1) gives under this step's faults.
    std::string AttrText(const KeyModel& key, int kind, int option) const;
    long AttrField(const KeyModel& key, int fieldId) const;
    // Whether the key's IsMyID(text) is true when the service refuses nothing.
    bool NamesKey(const KeyModel& key, const std::string& text) const;
    void Release(KeyModel& key) const { key = KeyModel(); }
    // Create(service, text): releases, then binds to what the service gives (maybe nothing).
    void Bind(KeyModel& key, int service, const std::string& text) const;
    std::optional<KeyModel>& Loose(int slot) { return m_aLoose[slot]; }

    // --- Books ---
    const std::optional<ManagerModel>& Manager(int slot) const { return m_aManagers[slot]; }
    const EntryModel& Entry(int id) const { return m_mapEntries.at(id); }
    const StoreModel& StoreOf(int slot) const { return Store(slot); }
    const ProxyModel& Proxy() const { return m_proxy; }
    const std::map<int, KeyModel>& Keys() const { return m_mapKeys; }
    bool Empty() const; // no manager and no loose stock key left
    void Collect();

    static std::vector<std::string> Tokens(const std::string& list);
    static std::string TrimRight(std::string text);

private:
    ManagerModel& Mutable(int slot) { return *m_aManagers[slot]; }
    StoreModel& Store(int slot) { return m_mapStores.at(Mutable(slot).nStore); }
    const StoreModel& Store(int slot) const { return m_mapStores.at(m_aManagers[slot]->nStore); }
    const CSoakMarket& Market(int service) const { return service == 1 ? m_market1 : m_market2; }
    int CreateStockKey(int slot, const std::string& symbol);
    void PutStockKey(StoreModel& store, int key);
    static void Trim(StoreModel& store);

    const CSoakMarket& m_market1;
    const CSoakMarket& m_market2;
    StepFaults m_faults;
    std::array<std::optional<ManagerModel>, kManagerSlots> m_aManagers;
    std::array<std::optional<KeyModel>, kLooseSlots> m_aLoose;
    std::map<int, KeyModel> m_mapKeys;
    std::map<int, EntryModel> m_mapEntries;
    std::map<int, StoreModel> m_mapStores;
    ProxyModel m_proxy;
    int m_nNextId = 1;
};

} // namespace zisoak
