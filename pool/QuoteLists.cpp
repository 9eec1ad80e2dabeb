// CStockkeyPoolMgr2: symbol lists registered with the quote proxy.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "pool/StockkeyPoolMgr2.h"
#include "proxy/DAZedud.h"

namespace {

const int kProxyMode = 1;

// List numbers are 32-bit; a wider number names no list rather than one cut to 32 bits.
bool FitsListNumber(unsigned long number) {
    return number <= std::numeric_limits<DWORD>::max();
}

// The texts of a list, for asking whether a text is among them: an open-addressing table
// of pointers to the tokens, at most half full, hashed over their bytes. Building it and
// asking it take time linear in the lists, where sorting them would take n log n.
class TextSet {
public:
    explicit TextSet(const std::vector<CString>& tokens) {
        std::size_t size = 16;
        while (size < 2 * tokens.size())
            size *= 2;
        m_vecSlots.assign(size, nullptr);
        for (const CString& token : tokens) {
            std::size_t slot = SlotOf(token);
            while (m_vecSlots[slot] && *m_vecSlots[slot] != token)
                slot = (slot + 1) & (size - 1);
            m_vecSlots[slot] = &token;
        }
    }
    bool Contains(const CString& text) const {
        for (std::size_t slot = SlotOf(text); m_vecSlots[slot];
             slot = (slot + 1) & (m_vecSlots.size() - 1)) {
            if (*m_vecSlots[slot] == text)
                return true;
        }
        return false;
    }

private:
    std::size_t SlotOf(const CString& text) const {
        // FNV-1a.
        std::uint64_t hash = 14695981039346656037ULL;
        for (int i = 0; i < text.GetLength(); ++i) {
            hash ^= static_cast<unsigned char>(text.GetString()[i]);
            hash *= 1099511628211ULL;
        }
        return static_cast<std::size_t>(hash ^ (hash >> 32)) & (m_vecSlots.size() - 1);
    }

    std::vector<const CString*> m_vecSlots; // null: free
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

bool CStockkeyPoolMgr2::UpdatePoolStockKeys(const CString&, bool) {
    return true;
}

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
    const TextSet oldSet(oldTokens);
    const TextSet newSet(newTokens);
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
