#include "pool/StockkeyPoolMgr2.h"

#include <cstdint>
#include <new>
#include <optional>

#include <boost/make_shared.hpp>

#include "platform/Exception.h"
#include "platform/internal/CallGuard.h"
#include "pool/internal/FieldText.h"
#include "pool/internal/PoolBooks.h"
#include "pool/internal/StockKeyProxy.h"
#include "pool/internal/UnusedStockKeyPool.h"
#include "stockkey/StockKey2.h"
#include "stockkey/internal/StockKeyCalls.h"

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
bool AnyStockKeyUnderWay(const CPoolBooks& books) {
    const auto underWay = [](const CStockKeyProxy& entry) {
        return CStockKeyCalls::UnderWay(entry.GetStockKey());
    };
    if (books.registry.Walk(underWay))
        return true;
    for (const auto& stockKey : books.spUnusedPool->GetStockKeys()) {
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

CStockkeyPoolMgr2::CStockkeyPoolMgr2(int maxUnusedPoolSize) {
    boost::shared_ptr<CUnusedStockKeyPool> store =
        boost::make_shared<CUnusedStockKeyPool>(maxUnusedPoolSize);
    (new (m_aBooks) CPoolBooks())->spUnusedPool = std::move(store);
}

CStockkeyPoolMgr2::CStockkeyPoolMgr2() : CStockkeyPoolMgr2(0) {}

CStockkeyPoolMgr2::CStockkeyPoolMgr2(const CStockkeyPoolMgr2& other) {
    // The entries, the store and the lists; no service.
    (new (m_aBooks) CPoolBooks(CPoolBooks::Of(other)))->pService = nullptr;
}

CStockkeyPoolMgr2& CStockkeyPoolMgr2::operator=(const CStockkeyPoolMgr2& other) {
    if (this == &other)
        return *this;
    CPoolBooks& books = CPoolBooks::Of(*this);
    {
        CCallGuard call(books.CallsUnderWay(), this, __func__);
        if (call.Refused() || AnyStockKeyUnderWay(books))
            return *this;
    }
    std::optional<CStockkeyPoolMgr2> former(std::in_place, other);
    // Not swap(): the copy shares the source's store, whose call may be under way (this is
    // then called from inside it), and taking the copy's parts changes nothing of the
    // source's: only this manager's own books change, and it has no call under way.
    CPoolBooks& copied = CPoolBooks::Of(*former);
    books.registry.Swap(copied.registry);
    books.spUnusedPool.swap(copied.spUnusedPool);
    books.mapQuoteList.swap(copied.mapQuoteList);
    // The former parts go while this manager, with its new ones, is marked: what their
    // releases call back is refused as from inside any other call.
    CCallGuard call(books.CallsUnderWay(), this, __func__);
    former.reset();
    return *this;
}

void CStockkeyPoolMgr2::swap(CStockkeyPoolMgr2& other) {
    CPoolBooks& books = CPoolBooks::Of(*this);
    CPoolBooks& others = CPoolBooks::Of(other);
    CCallGuard call(books.CallsUnderWay(), this, __func__);
    // The other's calls count in its store, when it has one of its own.
    if (call.Refused() ||
        (others.spUnusedPool != books.spUnusedPool && others.CallsUnderWay() != 0))
        return;
    books.registry.Swap(others.registry);
    books.spUnusedPool.swap(others.spUnusedPool);
    books.mapQuoteList.swap(others.mapQuoteList);
}

CStockkeyPoolMgr2::~CStockkeyPoolMgr2() {
    CCallTrace::ExpectNoCallOf(this, "a CStockkeyPoolMgr2");
    CPoolBooks& books = CPoolBooks::Of(*this);
    {
        // The store first, then the registry, each emptied before its stock keys are
        // released, so that what their releases call back finds this manager refusing,
        // never half gone.
        CCallGuard call(books.CallsUnderWay(), this, __func__);
        if (books.spUnusedPool.use_count() == 1)
            books.spUnusedPool->Clear();
        {
            CPoolRegistry former;
            former.Swap(books.registry);
        }
        // The last other manager sharing the store may have gone from inside those releases:
        // the store is then this one's alone, and its stock keys go while it is still marked.
        if (books.spUnusedPool.use_count() == 1)
            books.spUnusedPool->Clear();
    }
    books.~CPoolBooks();
}

bool CStockkeyPoolMgr2::Init(VUZorodir::IVUZorodir* service) {
    ZI_TRACE_CALL(&CPoolBooks::Of(*this).CallsUnderWay());
    if (!service)
        return false;
    SetIVUZorodir(service);
    return true;
}

VUZorodir::IVUZorodir* CStockkeyPoolMgr2::GetIVUZorodir() {
    return CPoolBooks::Of(*this).pService;
}

void CStockkeyPoolMgr2::SetIVUZorodir(VUZorodir::IVUZorodir* service) {
    CPoolBooks::Of(*this).pService = service;
}

boost::shared_ptr<CStockKey2> CStockkeyPoolMgr2::CreateStockKey(const CString& symbolId,
                                                                bool createFlag) {
    CPoolBooks& books = CPoolBooks::Of(*this);
    if (symbolId.IsEmpty() || !books.pService)
        return boost::shared_ptr<CStockKey2>();
    boost::shared_ptr<CStockKey2> stockKey = books.spUnusedPool->TakeStockKey(symbolId);
    if (stockKey)
        return stockKey;
    return BindStockKey(books.pService, symbolId, createFlag);
}

// --- Single symbols ---

bool CStockkeyPoolMgr2::AddPoolStockKey(const CString& symbolId, bool keep, bool createFlag) {
    CPoolBooks& books = CPoolBooks::Of(*this);
    if (symbolId.IsEmpty() || !books.pService)
        return false;
    CCallGuard call(books.CallsUnderWay(), this, __func__);
    if (call.Refused())
        return false;
    std::uint32_t hash = 0;
    if (CStockKeyProxy* entry = books.registry.Find(symbolId, hash)) {
        // Refreshed first: a quote bound now may run out of memory, and the use is not
        // counted then.
        entry->GetStockKey()->UpdateQuote();
        entry->AddUse();
        return true;
    }
    // The entry and its room in the registry are made first: running out of memory then
    // leaves the store and the service as they were. The entry goes in once the stock key
    // is bound, by steps that cannot fail; nothing called back can have added the symbol
    // meanwhile, since it was refused.
    boost::shared_ptr<CStockKeyProxy> entry = boost::make_shared<CStockKeyProxy>(symbolId, keep);
    books.registry.MakeRoom();
    boost::shared_ptr<CStockKey2> stockKey = CreateStockKey(symbolId, createFlag);
    if (!stockKey)
        return false;
    RefreshNewStockKey(*books.spUnusedPool, stockKey);
    entry->SetStockKeyPtr(std::move(stockKey));
    books.registry.Insert(std::move(entry), hash);
    return true;
}

bool CStockkeyPoolMgr2::DelPoolStockKey(const CString& symbolId) {
    if (symbolId.IsEmpty())
        return false;
    CPoolBooks& books = CPoolBooks::Of(*this);
    CCallGuard call(books.CallsUnderWay(), this, __func__);
    if (call.Refused())
        return false;
    std::uint32_t hash = 0;
    CStockKeyProxy* entry = books.registry.Find(symbolId, hash);
    if (!entry)
        return true;
    if (entry->m_bKeep || entry->m_nUseCount > 1) {
        entry->DropUse();
        return true;
    }
    // The last use of an entry made without keep. The stock key is released, when nobody
    // holds it any more, only once the registry is consistent again; never under its call.
    if (CStockKeyCalls::UnderWay(entry->GetStockKey()))
        return false;
    books.spUnusedPool->PutStockKey(entry->GetStockKeyPtr());
    entry->DropUse(); // managers copied from this one share the entry
    const boost::shared_ptr<CStockKeyProxy> former = books.registry.Erase(*entry, hash);
    return true;
}

bool CStockkeyPoolMgr2::DelPoolStockKey(CStockKey2* stockKey) {
    if (!stockKey)
        return false;
    CString symbolId;
    {
        CCallGuard call(CPoolBooks::Of(*this).CallsUnderWay(), this, __func__);
        if (call.Refused())
            return false;
        symbolId = stockKey->GetAttrFieldString(1, 7, -1);
    }
    return DelPoolStockKey(symbolId);
}

CStockKey2* CStockkeyPoolMgr2::GetPoolStockKey(const CString& symbolId) const {
    ZI_TRACE_CALL(&CPoolBooks::Of(*this).CallsUnderWay());
    if (symbolId.IsEmpty())
        return nullptr;
    const CStockKeyProxy* entry = CPoolBooks::Of(*this).registry.Find(symbolId);
    return entry ? entry->GetStockKey() : nullptr;
}

CStockKey2* CStockkeyPoolMgr2::Search(const CString& attrText) const {
    const CPoolBooks& books = CPoolBooks::Of(*this);
    // Marked, so that nothing called back from a GetAttr can change the registry it walks.
    CCallGuard call(books.CallsUnderWay(), this, __func__);
    const CStockKeyProxy* found = books.registry.Walk([&attrText](const CStockKeyProxy& entry) {
        return AttrFieldEquals(CStockKeyCalls::AttrOf(*entry.GetStockKey()),
                               &VUZorodir::StockAttr::szText2, attrText);
    });
    return found ? found->GetStockKey() : nullptr;
}

LONG CStockkeyPoolMgr2::UseCount(CStockKey2* stockKey) const {
    if (!stockKey)
        return 0;
    const CPoolBooks& books = CPoolBooks::Of(*this);
    CCallGuard call(books.CallsUnderWay(), this, __func__);
    CString symbolId = stockKey->GetAttrFieldString(1, 7, -1);
    if (symbolId.IsEmpty())
        return 0;
    const CStockKeyProxy* entry = books.registry.Find(symbolId);
    return entry ? entry->m_nUseCount : 0;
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
    CPoolBooks& books = CPoolBooks::Of(*this);
    if (!books.pService)
        return;
    CCallGuard call(books.CallsUnderWay(), this, __func__);
    if (call.Refused())
        return;
    for (const CString& token : GetTokens(list, ',')) {
        if (!GetPoolStockKey(token))
            call.Nested([&] { return AddPoolStockKey(token, false, createFlag); });
    }
}

void CStockkeyPoolMgr2::ClearPoolStockKey() {
    CPoolBooks& books = CPoolBooks::Of(*this);
    CCallGuard call(books.CallsUnderWay(), this, __func__);
    if (call.Refused() || AnyStockKeyUnderWay(books))
        return;
    // The registry's stock keys, then the store's, each released once its part is empty, so
    // that what their releases call back sees it so.
    {
        CPoolRegistry former;
        former.Swap(books.registry);
    }
    books.spUnusedPool->Clear();
}

// --- Reclamation, renewal and the unused store's maximum ---

void CStockkeyPoolMgr2::ReclaimPoolStockKey() {
    CPoolBooks& books = CPoolBooks::Of(*this);
    CCallGuard call(books.CallsUnderWay(), this, __func__);
    if (call.Refused())
        return;
    books.registry.Walk([&books](CStockKeyProxy& entry) {
        if (entry.m_nUseCount > 0 || CStockKeyCalls::UnderWay(entry.GetStockKey()))
            return false;
        books.spUnusedPool->PutStockKey(entry.GetStockKeyPtr());
        // Released, if the store did not keep it, with the registry whole.
        books.registry.Erase(entry).reset();
        return false;
    });
}

bool CStockkeyPoolMgr2::RenewPoolStockKey(const CString& symbolId) {
    CPoolBooks& books = CPoolBooks::Of(*this);
    if (!books.pService)
        return false;
    CCallGuard call(books.CallsUnderWay(), this, __func__);
    if (call.Refused())
        return false;
    // The entry stays where it is while registered, and nothing called back unregisters it.
    CStockKeyProxy* entry = books.registry.Find(symbolId);
    if (!entry)
        return false;
    if (CStockKeyCalls::UnderWay(entry->GetStockKey()))
        return false; // it would be destroyed under its call
    boost::shared_ptr<CStockKey2> stockKey = CreateStockKey(symbolId, true);
    if (stockKey && stockKey == entry->GetStockKeyPtr()) {
        // A manager sharing the entry stored the very stock key it holds: that is the one to
        // replace. It stays where it was in the store, and a new one is bound.
        books.spUnusedPool->PutBack(stockKey);
        stockKey = BindStockKey(books.pService, symbolId, true);
    }
    if (!stockKey)
        return false;
    RefreshNewStockKey(*books.spUnusedPool, stockKey);
    entry->SetStockKeyPtr(std::move(stockKey));
    return true;
}

void CStockkeyPoolMgr2::SetMaxUnusedPoolSize(int maxSize) {
    CPoolBooks& books = CPoolBooks::Of(*this);
    CCallGuard call(books.CallsUnderWay(), this, __func__);
    if (call.Refused())
        return;
    books.spUnusedPool->SetMaxSize(maxSize);
}

int CStockkeyPoolMgr2::GetMaxUnusedPoolSize() const {
    ZI_TRACE_CALL(&CPoolBooks::Of(*this).CallsUnderWay());
    return CPoolBooks::Of(*this).spUnusedPool->GetMaxSize();
}
