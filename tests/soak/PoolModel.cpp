#include "tests/soak/PoolModel.h"

#include <algorithm>
#include <cstring>

#include "tests/soak/PlainText.h"

namespace zisoak {

namespace {

const char* const kUndefined = "UnDefine";
const long kMissing = -2147483647L - 1;
const unsigned long kLargestListNumber = 0xFFFFFFFFul;

bool Contains(const std::vector<std::string>& tokens, const std::string& token) {
    return std::find(tokens.begin(), tokens.end(), token) != tokens.end();
}

} // namespace

CPoolModel::CPoolModel(const CSoakMarket& market1, const CSoakMarket& market2,
                       std::uint32_t firstListNumber)
    : m_market1(market1), m_market2(market2) {
    m_proxy.nNext = firstListNumber;
}

// --- Managers ---

void CPoolModel::Construct(int slot, int maxSize) {
    const int store = m_nNextId++;
    m_mapStores[store] = StoreModel{{}, maxSize};
    ManagerModel manager;
    manager.nStore = store;
    m_aManagers[slot] = manager;
}

void CPoolModel::CopyConstruct(int slot, int source) {
    ManagerModel copy = Mutable(source);
    copy.nService = 0;
    m_aManagers[slot] = copy;
}

void CPoolModel::Assign(int target, int source) {
    ManagerModel copy = Mutable(source);
    copy.nService = Mutable(target).nService;
    m_aManagers[target] = copy;
}

void CPoolModel::Swap(int a, int b) {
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

// --- Stock keys ---

std::string CPoolModel::AttrText(const KeyModel& key, int kind, int option) const {
    if (key.nService == 0 || key.strSymbol == m_faults.strAttrRefused)
        return kUndefined;
    const SymbolFacts& facts = Market(key.nService).Facts(key.strSymbol);
    if (!facts.bHasAttr)
        return kUndefined;
    std::string text;
    if (kind == 1) {
        text = facts.strIdText;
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
    const SymbolFacts* named = Market(key.nService).Lookup(text);
    return named && named->strId == key.strSymbol;
}

void CPoolModel::Bind(KeyModel& key, int service, const std::string& text) const {
    key = KeyModel();
    if (m_faults.optBindRefused && *m_faults.optBindRefused == text)
        return;
    if (const SymbolFacts* facts = Market(service).Lookup(text)) {
        key.nService = service;
        key.strSymbol = facts->strId;
    }
}

// --- Single symbols ---

int CPoolModel::CreateStockKey(int slot, const std::string& symbol) {
    const ManagerModel& manager = *m_aManagers[slot];
    if (symbol.empty() || manager.nService == 0)
        return kNoKey;
    StoreModel& store = Store(slot);
    for (auto stored = store.vecKeys.begin(); stored != store.vecKeys.end(); ++stored) {
        if (AttrText(Key(*stored), 1, 8) == symbol) {
            const int key = *stored;
            store.vecKeys.erase(stored);
            return key;
        }
    }
    if (m_faults.bAllocFails) {
        m_faults.bAllocFails = false; // only the first allocation of the step fails
        return kNoKey;
    }
    const int key = m_nNextId++;
    Bind(m_mapKeys[key], manager.nService, symbol);
    return key;
}

bool CPoolModel::AddPoolStockKey(int slot, const std::string& symbol, bool keep) {
    ManagerModel& manager = Mutable(slot);
    if (symbol.empty() || manager.nService == 0)
        return false;
    auto found = manager.mapRegistry.find(symbol);
    if (found != manager.mapRegistry.end()) {
        ++m_mapEntries.at(found->second).nUseCount;
        return true;
    }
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
    store.vecKeys.insert(store.vecKeys.begin(), key);
    Trim(store);
}

void CPoolModel::Trim(StoreModel& store) {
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
    if (--entry.nUseCount > 0 || entry.bKeep)
        return true;
    PutStockKey(Store(slot), entry.nKey);
    manager.mapRegistry.erase(found);
    return true;
}

bool CPoolModel::DelPoolStockKey(int slot, const KeyModel* key) {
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

void CPoolModel::CheckStockkey(int slot, const std::string& list) {
    if (Mutable(slot).nService == 0)
        return;
    for (const std::string& token : Tokens(list)) {
        if (GetPoolStockKey(slot, token) == kNoKey)
            AddPoolStockKey(slot, token, false);
    }
}

void CPoolModel::ClearPoolStockKey(int slot) {
    Mutable(slot).mapRegistry.clear();
    Store(slot).vecKeys.clear();
}

void CPoolModel::ReclaimPoolStockKey(int slot) {
    ManagerModel& manager = Mutable(slot);
    for (auto entry = manager.mapRegistry.begin(); entry != manager.mapRegistry.end();) {
        const EntryModel& books = m_mapEntries.at(entry->second);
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
    const int key = CreateStockKey(slot, symbol);
    if (key == kNoKey)
        return false;
    m_mapEntries.at(found->second).nKey = key;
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
    const std::uint32_t number = m_proxy.nNext++;
    m_proxy.mapLists[number] = list;
    bool all = true;
    for (const std::string& token : Tokens(list))
        all = AddPoolStockKey(slot, token, keep) && all;
    m_proxy.mapLists.erase(number);
    return all;
}

unsigned long CPoolModel::AddQuoteListWithData(int slot, const std::string& list) {
    if (Mutable(slot).nService == 0)
        return 0;
    const std::uint32_t number = m_proxy.nNext++;
    m_proxy.mapLists[number] = list;
    for (const std::string& token : Tokens(list))
        AddPoolStockKey(slot, token, false);
    Mutable(slot).mapLists[number] = list;
    return number;
}

bool CPoolModel::UpdateQuoteListWithData(int slot, unsigned long number, const std::string& list,
                                         bool proxyRefuses) {
    ManagerModel& manager = Mutable(slot);
    if (manager.nService == 0 || number > kLargestListNumber)
        return false;
    auto stored = manager.mapLists.find(static_cast<std::uint32_t>(number));
    if (stored == manager.mapLists.end())
        return false;
    // The proxy takes updates of the lists it knows only, and refuses when told to.
    auto known = m_proxy.mapLists.find(stored->first);
    if (known == m_proxy.mapLists.end() || proxyRefuses)
        return false;
    known->second = list;
    const std::vector<std::string> oldTokens = Tokens(stored->second);
    const std::vector<std::string> newTokens = Tokens(list);
    stored->second = list;
    for (const std::string& token : newTokens) {
        if (!Contains(oldTokens, token))
            AddPoolStockKey(slot, token, false);
    }
    for (const std::string& token : oldTokens) {
        if (!Contains(newTokens, token))
            DelPoolStockKey(slot, token);
    }
    CheckStockkey(slot, list);
    return true;
}

bool CPoolModel::RemoveQuoteListWithData(int slot, unsigned long number) {
    ManagerModel& manager = Mutable(slot);
    if (number > kLargestListNumber)
        return false;
    auto stored = manager.mapLists.find(static_cast<std::uint32_t>(number));
    if (stored == manager.mapLists.end())
        return false;
    bool all = true;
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
        const long value = static_cast<std::int16_t>((*payload)[0] | ((*payload)[1] << 8));
        for (const auto& entry : manager.mapRegistry) {
            if (AttrField(Key(m_mapEntries.at(entry.second).nKey), 112) == value)
                RenewPoolStockKey(slot, entry.first);
        }
        return 1;
    }
    const std::int32_t count = static_cast<std::int32_t>(
        static_cast<std::uint32_t>((*payload)[0]) | static_cast<std::uint32_t>((*payload)[1]) << 8 |
        static_cast<std::uint32_t>((*payload)[2]) << 16 |
        static_cast<std::uint32_t>((*payload)[3]) << 24);
    if (count < 1 || count > 10)
        return 0;
    for (int i = 0; i < count; ++i) {
        const char* record = reinterpret_cast<const char*>(payload->data()) + 4 + 19 * i;
        const std::string text = TrimRight(plaintext::WithinWidth(record, 19));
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
        if (keys.count(key->first))
            ++key;
        else
            key = m_mapKeys.erase(key);
    }
}

} // namespace zisoak
