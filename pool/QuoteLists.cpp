// CStockkeyPoolMgr2: symbol lists registered with the quote proxy.
#include <algorithm>
#include <limits>

#include "pool/StockkeyPoolMgr2.h"
#include "proxy/DAZedud.h"

namespace {

const int kProxyMode = 1;

// List numbers are 32-bit; a wider number names no list rather than one cut to 32 bits.
bool FitsListNumber(unsigned long number) {
    return number <= std::numeric_limits<DWORD>::max();
}

// A function object rather than a function, so that sorting and searching inline the
// comparison instead of calling through a pointer for each of their n log n steps.
struct LessText {
    bool operator()(const CString* a, const CString* b) const { return a->Compare(*b) < 0; }
};

// The tokens in text order, and the same sorted for lookups.
struct TokenSet {
    explicit TokenSet(const std::vector<CString>& tokens) : vecTokens(tokens) {
        vecSorted.reserve(tokens.size());
        for (const CString& token : tokens)
            vecSorted.push_back(&token);
        std::sort(vecSorted.begin(), vecSorted.end(), LessText());
    }
    bool Contains(const CString& token) const {
        return std::binary_search(vecSorted.begin(), vecSorted.end(), &token, LessText());
    }
    const std::vector<CString>& vecTokens;
    std::vector<const CString*> vecSorted;
};

} // namespace

bool CStockkeyPoolMgr2::AddPoolStockKeys(const CString& list, bool keep) {
    if (!m_pService)
        return false;
    DWORD number = ZQAddQuote(list, 1, kProxyMode);
    bool all = true;
    for (const CString& token : GetTokens(list, ','))
        all = AddPoolStockKey(token, keep, true) && all;
    ZQRemoveQuote(number, kProxyMode, kProxyMode);
    return all;
}

bool CStockkeyPoolMgr2::UpdatePoolStockKeys(const CString&, bool) { return true; }

unsigned long CStockkeyPoolMgr2::AddQuoteListWithData(const CString& list, bool proxyFlag,
                                                      bool createFlag) {
    if (!m_pService)
        return 0;
    DWORD number = ZQAddQuote(list, proxyFlag ? 1 : 0, kProxyMode);
    for (const CString& token : GetTokens(list, ','))
        AddPoolStockKey(token, false, createFlag);
    m_mapQuoteList[number] = list;
    return number;
}

bool CStockkeyPoolMgr2::UpdateQuoteListWithData(unsigned long listNumber, const CString& list,
                                                bool proxyFlag, bool createFlag) {
    if (!m_pService || !FitsListNumber(listNumber))
        return false;
    const DWORD number = static_cast<DWORD>(listNumber);
    auto stored = m_mapQuoteList.find(number);
    if (stored == m_mapQuoteList.end())
        return false;
    if (ZQUpdateQuote(number, list, proxyFlag ? 1 : 0, kProxyMode) == 0)
        return false;
    const std::vector<CString> oldTokens = GetTokens(stored->second, ',');
    const std::vector<CString> newTokens = GetTokens(list, ',');
    stored->second = list;
    const TokenSet oldSet(oldTokens);
    const TokenSet newSet(newTokens);
    for (const CString& token : newTokens) {
        if (!oldSet.Contains(token))
            AddPoolStockKey(token, false, createFlag);
    }
    for (const CString& token : oldTokens) {
        if (!newSet.Contains(token))
            DelPoolStockKey(token);
    }
    CheckStockkey(list, createFlag);
    return true;
}

bool CStockkeyPoolMgr2::RemoveQuoteListWithData(unsigned long listNumber) {
    if (!FitsListNumber(listNumber))
        return false;
    const DWORD number = static_cast<DWORD>(listNumber);
    auto stored = m_mapQuoteList.find(number);
    if (stored == m_mapQuoteList.end())
        return false;
    bool all = true;
    for (const CString& token : GetTokens(stored->second, ','))
        all = DelPoolStockKey(token) && all;
    m_mapQuoteList.erase(stored);
    ZQRemoveQuote(number, kProxyMode, kProxyMode);
    return all;
}

void CStockkeyPoolMgr2::UpdateStocksData(long value, const CString& list) {
    ZQUpdateData(list, static_cast<int>(value), "");
}
