#include "pool/StockkeyPoolMgr2.h"

#include <new>
#include <optional>

#include <boost/make_shared.hpp>

#include "platform/CallGuard.h"
#include "platform/Exception.h"
#include "pool/FieldText.h"
#include "pool/StockKeyProxy.h"
#include "pool/UnusedStockKeyPool.h"
#include "stockkey/StockKey2.h"
#include "stockkey/StockKeyCalls.h"

namespace {

// Refreshes the quote of a stock key just made or taken from the store; when that runs out
// of memory, a stock key from the store goes back where it was, so that the failed call
// leaves the store as it found it.
void RefreshNewStockKey(CUnusedStockKeyPool& store, const boost::shared_ptr<CStockKey2>& stockKey) {
    try {
        stockKey->UpdateQuote();
    } catch (...) {
        store.PutBack(stockKey);
        throw;
    }
}

// Whether a stock key of the registry or the store has a call under way: letting them all
// go would destroy it under that call.
bool AnyStockKeyUnderWay(const CPoolRegistry& registry, const CUnusedStockKeyPool& store) {
    for (const auto& entry : registry.Ordered()) {
        if (CStockKeyCalls::UnderWay(entry.second->GetStockKey()))
            return true;
    }
    for (const auto& stockKey : store.GetStockKeys()) {
        if (CStockKeyCalls::UnderWay(stockKey.get()))
            return true;
    }
    return false;
}

// A new stock key bound to `symbolId`, or an empty pointer when none can be made.
boost::shared_ptr<CStockKey2> BindStockKey(VUZorodir::IVUZorodir* service, const CString& symbolId,
                                           bool createFlag) {
    boost::shared_ptr<CStockKey2> stockKey;
    try {
        stockKey = boost::make_shared<CStockKey2>();
    } catch (CException* exception) {
        exception->Delete();
        return boost::shared_ptr<CStockKey2>();
    } catch (const std::bad_alloc&) {
        // This platform's form of the memory exception.
        return boost::shared_ptr<CStockKey2>();
    }
    if (!stockKey->Create(service, symbolId, createFlag))
        return boost::shared_ptr<CStockKey2>();
    return stockKey;
}

} // namespace

// --- Construction, copying and the service ---

CStockkeyPoolMgr2::CStockkeyPoolMgr2(int maxUnusedPoolSize)
    : m_pService(nullptr),
      m_spUnusedPool(boost::make_shared<CUnusedStockKeyPool>(maxUnusedPoolSize)) {}

CStockkeyPoolMgr2::CStockkeyPoolMgr2() : CStockkeyPoolMgr2(0) {}

CStockkeyPoolMgr2::CStockkeyPoolMgr2(const CStockkeyPoolMgr2& other)
    : m_pService(nullptr), m_registry(other.m_registry), m_spUnusedPool(other.m_spUnusedPool),
      m_mapQuoteList(other.m_mapQuoteList) {}

CStockkeyPoolMgr2& CStockkeyPoolMgr2::operator=(const CStockkeyPoolMgr2& other) {
    if (this == &other)
        return *this;
    {
        CCallGuard call(m_spUnusedPool->CallsUnderWay(), this, __func__);
        if (call.Refused() || AnyStockKeyUnderWay(m_registry, *m_spUnusedPool))
            return *this;
    }
    std::optional<CStockkeyPoolMgr2> former(std::in_place, other);
    // Not swap(): the copy shares the source's store, whose call may be under way (this is
    // then called from inside it), and taking the copy's parts changes nothing of the
    // source's: only this manager's own books change, and it has no call under way.
    m_registry.Swap(former->m_registry);
    m_spUnusedPool.swap(former->m_spUnusedPool);
    m_mapQuoteList.swap(former->m_mapQuoteList);
    // The former parts go while this manager, with its new ones, is marked: what their
    // releases call back is refused as from inside any other call.
    CCallGuard call(m_spUnusedPool->CallsUnderWay(), this, __func__);
    former.reset();
    return *this;
}

void CStockkeyPoolMgr2::swap(CStockkeyPoolMgr2& other) {
    CCallGuard call(m_spUnusedPool->CallsUnderWay(), this, __func__);
    // The other's calls count in its store, when it has one of its own.
    if (call.Refused() ||
        (other.m_spUnusedPool != m_spUnusedPool && other.m_spUnusedPool->CallsUnderWay() != 0))
        return;
    m_registry.Swap(other.m_registry);
    m_spUnusedPool.swap(other.m_spUnusedPool);
    m_mapQuoteList.swap(other.m_mapQuoteList);
}

CStockkeyPoolMgr2::~CStockkeyPoolMgr2() {
    CCallTrace::ExpectNoCallOf(this, "a CStockkeyPoolMgr2");
    // The store first, then the registry, each emptied before its stock keys are released,
    // so that what their releases call back finds this manager refusing, never half gone.
    CCallGuard call(m_spUnusedPool->CallsUnderWay(), this, __func__);
    if (m_spUnusedPool.use_count() == 1)
        m_spUnusedPool->Clear();
    CPoolRegistry::Map entries;
    m_registry.TakeAll(entries);
    entries.clear();
}

bool CStockkeyPoolMgr2::Init(VUZorodir::IVUZorodir* service) {
    if (!service)
        return false;
    SetIVUZorodir(service);
    return true;
}

VUZorodir::IVUZorodir* CStockkeyPoolMgr2::GetIVUZorodir() {
    return m_pService;
}

void CStockkeyPoolMgr2::SetIVUZorodir(VUZorodir::IVUZorodir* service) {
    m_pService = service;
}

boost::shared_ptr<CStockKey2> CStockkeyPoolMgr2::CreateStockKey(const CString& symbolId,
                                                                bool createFlag) {
    if (symbolId.IsEmpty() || !m_pService)
        return boost::shared_ptr<CStockKey2>();
    boost::shared_ptr<CStockKey2> stockKey = m_spUnusedPool->TakeStockKey(symbolId);
    if (stockKey)
        return stockKey;
    return BindStockKey(m_pService, symbolId, createFlag);
}

// --- Single symbols ---

bool CStockkeyPoolMgr2::AddPoolStockKey(const CString& symbolId, bool keep, bool createFlag) {
    if (symbolId.IsEmpty() || !m_pService)
        return false;
    CCallGuard call(m_spUnusedPool->CallsUnderWay(), this, __func__);
    if (call.Refused())
        return false;
    if (const CPoolRegistry::Entry* found = m_registry.Find(symbolId)) {
        CStockKeyProxy& entry = *(*found)->second;
        // Refreshed first: a quote bound now may run out of memory, and the use is not
        // counted then.
        entry.GetStockKey()->UpdateQuote();
        entry.AddUse();
        return true;
    }
    // The entry, its registry node and its room in the index are made first: running out of
    // memory then leaves the store and the service as they were. The node goes in once the
    // stock key is bound, by steps that cannot fail; nothing called back can have added the
    // symbol meanwhile, since it was refused.
    CPoolRegistry::Node node = m_registry.MakeNode(symbolId, keep);
    m_registry.Reserve();
    boost::shared_ptr<CStockKey2> stockKey = CreateStockKey(symbolId, createFlag);
    if (!stockKey)
        return false;
    RefreshNewStockKey(*m_spUnusedPool, stockKey);
    node.mapped()->SetStockKeyPtr(std::move(stockKey));
    m_registry.Insert(std::move(node));
    return true;
}

bool CStockkeyPoolMgr2::DelPoolStockKey(const CString& symbolId) {
    if (symbolId.IsEmpty())
        return false;
    CCallGuard call(m_spUnusedPool->CallsUnderWay(), this, __func__);
    if (call.Refused())
        return false;
    const CPoolRegistry::Entry* indexed = m_registry.Find(symbolId);
    if (!indexed)
        return true;
    const CPoolRegistry::Entry found = *indexed;
    CStockKeyProxy& entry = *found->second;
    if (entry.m_bKeep || entry.m_nUseCount > 1) {
        entry.DropUse();
        return true;
    }
    // The last use of an entry made without keep. The stock key is released, when nobody
    // holds it any more, only once the registry is consistent again; never under its call.
    if (CStockKeyCalls::UnderWay(entry.GetStockKey()))
        return false;
    m_spUnusedPool->PutStockKey(entry.GetStockKeyPtr());
    entry.DropUse(); // managers copied from this one share the entry
    const boost::shared_ptr<CStockKey2> stockKey = m_registry.Erase(found);
    return true;
}

bool CStockkeyPoolMgr2::DelPoolStockKey(CStockKey2* stockKey) {
    if (!stockKey)
        return false;
    CString symbolId;
    {
        CCallGuard call(m_spUnusedPool->CallsUnderWay(), this, __func__);
        if (call.Refused())
            return false;
        symbolId = stockKey->GetAttrFieldString(1, 7, -1);
    }
    return DelPoolStockKey(symbolId);
}

CStockKey2* CStockkeyPoolMgr2::GetPoolStockKey(const CString& symbolId) const {
    if (symbolId.IsEmpty())
        return nullptr;
    const CPoolRegistry::Entry* found = m_registry.Find(symbolId);
    return found ? (*found)->second->GetStockKey() : nullptr;
}

CStockKey2* CStockkeyPoolMgr2::Search(const CString& attrText) const {
    // Marked, so that nothing called back from a GetAttr can change the registry it walks.
    CCallGuard call(m_spUnusedPool->CallsUnderWay(), this, __func__);
    auto matches = [&attrText](const CStockKeyProxy& entry) {
        return AttrFieldEquals(entry.GetStockKey()->GetAttr(), &VUZorodir::StockAttr::szText2,
                               attrText);
    };
    if (const std::vector<const CStockKeyProxy*>* listed = m_registry.Listed()) {
        for (const CStockKeyProxy* entry : *listed) {
            if (matches(*entry))
                return entry->GetStockKey();
        }
        return nullptr;
    }
    for (const auto& entry : m_registry.Ordered()) {
        if (matches(*entry.second))
            return entry.second->GetStockKey();
    }
    return nullptr;
}

LONG CStockkeyPoolMgr2::UseCount(CStockKey2* stockKey) const {
    if (!stockKey)
        return 0;
    CCallGuard call(m_spUnusedPool->CallsUnderWay(), this, __func__);
    CString symbolId = stockKey->GetAttrFieldString(1, 7, -1);
    if (symbolId.IsEmpty())
        return 0;
    const CPoolRegistry::Entry* found = m_registry.Find(symbolId);
    return found ? (*found)->second->m_nUseCount : 0;
}

std::vector<CString> CStockkeyPoolMgr2::GetTokens(const CString& text, char separator) const {
    std::vector<CString> tokens;
    if (text.IsEmpty())
        return tokens;
    // One block for all the tokens, each made in place: a list of thousands of symbols would
    // otherwise grow the vector a dozen times and move every token it holds each time.
    std::size_t count = 1;
    for (int at = text.Find(separator); at >= 0; at = text.Find(separator, at + 1))
        ++count;
    tokens.reserve(count);
    const char* chars = text.GetString();
    int start = 0;
    for (int at = text.Find(separator, start); at >= 0; at = text.Find(separator, start)) {
        tokens.emplace_back(chars + start, at - start);
        start = at + 1;
    }
    tokens.emplace_back(chars + start, text.GetLength() - start);
    return tokens;
}

void CStockkeyPoolMgr2::CheckStockkey(const CString& list, bool createFlag) {
    if (!m_pService)
        return;
    CCallGuard call(m_spUnusedPool->CallsUnderWay(), this, __func__);
    if (call.Refused())
        return;
    for (const CString& token : GetTokens(list, ',')) {
        if (!GetPoolStockKey(token))
            call.Nested([&] { return AddPoolStockKey(token, false, createFlag); });
    }
}

void CStockkeyPoolMgr2::ClearPoolStockKey() {
    CCallGuard call(m_spUnusedPool->CallsUnderWay(), this, __func__);
    if (call.Refused() || AnyStockKeyUnderWay(m_registry, *m_spUnusedPool))
        return;
    // The registry's stock keys, then the store's, each released once its map is empty, so
    // that what their releases call back sees it so.
    CPoolRegistry::Map entries;
    m_registry.TakeAll(entries);
    entries.clear();
    m_spUnusedPool->Clear();
}

// --- Reclamation, renewal and the unused store's maximum ---

void CStockkeyPoolMgr2::ReclaimPoolStockKey() {
    CCallGuard call(m_spUnusedPool->CallsUnderWay(), this, __func__);
    if (call.Refused())
        return;
    CPoolRegistry::Map& entries = m_registry.Ordered();
    for (auto entry = entries.begin(); entry != entries.end();) {
        if (entry->second->m_nUseCount > 0 ||
            CStockKeyCalls::UnderWay(entry->second->GetStockKey())) {
            ++entry;
            continue;
        }
        m_spUnusedPool->PutStockKey(entry->second->GetStockKeyPtr());
        // Released, if the store did not keep it, with the registry whole.
        m_registry.Erase(entry++).reset();
    }
}

bool CStockkeyPoolMgr2::RenewPoolStockKey(const CString& symbolId) {
    if (!m_pService)
        return false;
    CCallGuard call(m_spUnusedPool->CallsUnderWay(), this, __func__);
    if (call.Refused())
        return false;
    const CPoolRegistry::Entry* found = m_registry.Find(symbolId);
    if (!found)
        return false;
    // The entry itself, not its place in the index, which nothing keeps across a service call.
    CStockKeyProxy& entry = *(*found)->second;
    if (CStockKeyCalls::UnderWay(entry.GetStockKey()))
        return false; // it would be destroyed under its call
    boost::shared_ptr<CStockKey2> stockKey = CreateStockKey(symbolId, true);
    if (stockKey && stockKey == entry.GetStockKeyPtr()) {
        // A manager sharing the entry stored the very stock key it holds: that is the one to
        // replace. It stays where it was in the store, and a new one is bound.
        m_spUnusedPool->PutBack(stockKey);
        stockKey = BindStockKey(m_pService, symbolId, true);
    }
    if (!stockKey)
        return false;
    RefreshNewStockKey(*m_spUnusedPool, stockKey);
    entry.SetStockKeyPtr(std::move(stockKey));
    return true;
}

void CStockkeyPoolMgr2::SetMaxUnusedPoolSize(int maxSize) {
    CCallGuard call(m_spUnusedPool->CallsUnderWay(), this, __func__);
    if (call.Refused())
        return;
    m_spUnusedPool->SetMaxSize(maxSize);
}

int CStockkeyPoolMgr2::GetMaxUnusedPoolSize() const {
    return m_spUnusedPool->GetMaxSize();
}
