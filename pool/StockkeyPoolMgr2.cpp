#include "pool/StockkeyPoolMgr2.h"

#include <cstring>
#include <new>

#include <boost/make_shared.hpp>

#include "platform/Exception.h"
#include "pool/StockKeyProxy.h"
#include "pool/UnusedStockKeyPool.h"
#include "stockkey/StockKey2.h"

// --- Construction, copying and the service ---

CStockkeyPoolMgr2::CStockkeyPoolMgr2(int maxUnusedPoolSize)
    : m_pService(nullptr),
      m_spUnusedPool(boost::make_shared<CUnusedStockKeyPool>(maxUnusedPoolSize)) {}

CStockkeyPoolMgr2::CStockkeyPoolMgr2() : CStockkeyPoolMgr2(0) {}

CStockkeyPoolMgr2::CStockkeyPoolMgr2(const CStockkeyPoolMgr2& other)
    : m_pService(nullptr), m_mapPool(other.m_mapPool), m_spUnusedPool(other.m_spUnusedPool),
      m_mapQuoteList(other.m_mapQuoteList) {}

CStockkeyPoolMgr2& CStockkeyPoolMgr2::operator=(const CStockkeyPoolMgr2& other) {
    CStockkeyPoolMgr2 copy(other);
    swap(copy);
    return *this;
}

void CStockkeyPoolMgr2::swap(CStockkeyPoolMgr2& other) {
    m_mapPool.swap(other.m_mapPool);
    m_spUnusedPool.swap(other.m_spUnusedPool);
    m_mapQuoteList.swap(other.m_mapQuoteList);
}

CStockkeyPoolMgr2::~CStockkeyPoolMgr2() = default;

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
    try {
        stockKey = boost::make_shared<CStockKey2>();
    } catch (CException* exception) {
        exception->Delete();
        return boost::shared_ptr<CStockKey2>();
    } catch (const std::bad_alloc&) {
        // This platform's form of the memory exception.
        return boost::shared_ptr<CStockKey2>();
    }
    if (!stockKey->Create(m_pService, symbolId, createFlag))
        return boost::shared_ptr<CStockKey2>();
    return stockKey;
}

// --- Single symbols ---

bool CStockkeyPoolMgr2::AddPoolStockKey(const CString& symbolId, bool keep, bool createFlag) {
    if (symbolId.IsEmpty() || !m_pService)
        return false;
    // One walk of the tree: the symbol's entry, or the place where its new entry goes.
    auto found = m_mapPool.lower_bound(symbolId);
    if (found != m_mapPool.end() && found->first == symbolId) {
        ++found->second->m_nUseCount;
        found->second->GetStockKey()->UpdateQuote();
        return true;
    }
    boost::shared_ptr<CStockKey2> stockKey = CreateStockKey(symbolId, createFlag);
    if (!stockKey)
        return false;
    stockKey->UpdateQuote();
    m_mapPool.emplace_hint(found, symbolId, boost::make_shared<CStockKeyProxy>(stockKey, keep));
    return true;
}

bool CStockkeyPoolMgr2::DelPoolStockKey(const CString& symbolId) {
    if (symbolId.IsEmpty())
        return false;
    auto found = m_mapPool.find(symbolId);
    if (found == m_mapPool.end())
        return true;
    CStockKeyProxy& entry = *found->second;
    if (--entry.m_nUseCount > 0 || entry.m_bKeep)
        return true;
    m_spUnusedPool->PutStockKey(entry.GetStockKeyPtr());
    m_mapPool.erase(found);
    return true;
}

bool CStockkeyPoolMgr2::DelPoolStockKey(CStockKey2* stockKey) {
    if (!stockKey)
        return false;
    return DelPoolStockKey(stockKey->GetAttrFieldString(1, 7, -1));
}

CStockKey2* CStockkeyPoolMgr2::GetPoolStockKey(const CString& symbolId) const {
    if (symbolId.IsEmpty())
        return nullptr;
    auto found = m_mapPool.find(symbolId);
    return found == m_mapPool.end() ? nullptr : found->second->GetStockKey();
}

namespace {

// Whether the stock key's second attribute text, trimmed at the right, equals `text`:
// compared in place, without building a string per entry.
bool SecondTextEquals(CStockKey2& stockKey, const CString& text) {
    const VUZorodir::StockAttr* attr = stockKey.GetAttr();
    if (!attr)
        return text.Compare(ziDadazAru2::kUndefinedText) == 0;
    const char* field = attr->szText2;
    int length = 0;
    while (length < static_cast<int>(sizeof attr->szText2) && field[length] != '\0')
        ++length;
    while (length > 0) {
        const char last = field[length - 1];
        if (last != ' ' && last != '\t' && last != '\n' && last != '\r' && last != '\v' &&
            last != '\f')
            break;
        --length;
    }
    return text.GetLength() == length &&
           (length == 0 || std::memcmp(field, text.GetString(), static_cast<size_t>(length)) == 0);
}

} // namespace

CStockKey2* CStockkeyPoolMgr2::Search(const CString& attrText) const {
    for (const auto& entry : m_mapPool) {
        if (SecondTextEquals(*entry.second->GetStockKey(), attrText))
            return entry.second->GetStockKey();
    }
    return nullptr;
}

long CStockkeyPoolMgr2::UseCount(CStockKey2* stockKey) const {
    if (!stockKey)
        return 0;
    CString symbolId = stockKey->GetAttrFieldString(1, 7, -1);
    if (symbolId.IsEmpty())
        return 0;
    auto found = m_mapPool.find(symbolId);
    return found == m_mapPool.end() ? 0 : found->second->m_nUseCount;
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
    for (const CString& token : GetTokens(list, ',')) {
        if (!GetPoolStockKey(token))
            AddPoolStockKey(token, false, createFlag);
    }
}

void CStockkeyPoolMgr2::ClearPoolStockKey() {
    m_mapPool.clear();
    m_spUnusedPool->Clear();
}

// --- Reclamation, renewal and the unused store's maximum ---

void CStockkeyPoolMgr2::ReclaimPoolStockKey() {
    for (auto entry = m_mapPool.begin(); entry != m_mapPool.end();) {
        if (entry->second->m_nUseCount > 0) {
            ++entry;
            continue;
        }
        m_spUnusedPool->PutStockKey(entry->second->GetStockKeyPtr());
        entry = m_mapPool.erase(entry);
    }
}

bool CStockkeyPoolMgr2::RenewPoolStockKey(const CString& symbolId) {
    if (!m_pService)
        return false;
    auto found = m_mapPool.find(symbolId);
    if (found == m_mapPool.end())
        return false;
    boost::shared_ptr<CStockKey2> stockKey = CreateStockKey(symbolId, true);
    if (!stockKey)
        return false;
    stockKey->UpdateQuote();
    found->second->SetStockKeyPtr(stockKey);
    return true;
}

void CStockkeyPoolMgr2::SetMaxUnusedPoolSize(int maxSize) {
    m_spUnusedPool->SetMaxSize(maxSize);
}

int CStockkeyPoolMgr2::GetMaxUnusedPoolSize() const {
    return m_spUnusedPool->GetMaxSize();
}
