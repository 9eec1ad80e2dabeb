// CStockkeyPoolMgr2: symbol lists registered with the quote proxy.
#include <cstddef>
#include <cstdint>

#include "platform/internal/CallGuard.h"
#include "pool/StockkeyPoolMgr2.h"
#include "pool/internal/PoolBooks.h"
#include "pool/internal/StockKeyProxy.h"
#include "pool/internal/TextSet.h"
#include "proxy/DAZedud.h"
#include "stockkey/internal/StockKeyCalls.h"

namespace {

const int kProxyMode = 1;

// Takes one use of each symbol; true when every use was taken. When memory runs out
// partway, gives back the uses it took and passes the exception on. `taken` has one slot
// per symbol, made before the caller's call that cannot be taken back.
bool TakeUses(CStockkeyPoolMgr2& pool, CCallGuard& call, const std::vector<CString>& tokens,
              bool keep, bool createFlag, std::vector<char>& taken) {
    bool all = true;
    std::size_t next = 0;
    try {
        for (; next < tokens.size(); ++next) {
            const CString& token = tokens[next];
            taken[next] =
                call.Nested([&] { return pool.AddPoolStockKey(token, keep, createFlag); });
            all = taken[next] && all;
        }
    } catch (...) {
        // Giving a use back never fails.
        for (std::size_t i = 0; i < next; ++i) {
            if (taken[i])
                call.Nested([&] { return pool.DelPoolStockKey(tokens[i]); });
        }
        throw;
    }
    return all;
}

// Whether giving back the uses of the lost tokens (`lost` tells how many for each token of
// `tokens`) would come to the last use of an entry whose stock key has a call under way,
// which DelPoolStockKey refuses: the list call would then be done but for that use, which
// nothing gives back after. Counted as DelPoolStockKey counts, on the entries themselves and
// put back after, so that it needs no memory: a removal never fails for want of it once split.
template <class Lost>
bool WouldLetGoUnderItsCall(const CPoolRegistry& registry, const std::vector<CString>& tokens,
                            Lost lost) noexcept {
    const auto counted = [&](const CString& token) -> CStockKeyProxy* {
        CStockKeyProxy* entry = registry.Find(token);
        if (!entry || entry->m_bKeep || !CStockKeyCalls::UnderWay(entry->GetStockKey()))
            return nullptr;
        return entry;
    };
    std::size_t at = 0;
    bool refused = false;
    for (; at < tokens.size() && !refused; ++at) {
        CStockKeyProxy* entry = counted(tokens[at]);
        for (int n = entry ? lost(tokens[at]) : 0; n > 0; --n) {
            refused = refused || entry->m_nUseCount <= 1;
            --entry->m_nUseCount;
        }
    }
    while (at > 0) {
        const CString& token = tokens[--at];
        if (CStockKeyProxy* entry = counted(token))
            entry->m_nUseCount += lost(token);
    }
    return refused;
}

// The uses a changed list takes or gives back for `token`, one of `mine`'s: as many as
// `mine` names the token more often than `other` does, all at its first place. A symbol's
// uses so follow how often its list names it, as AddQuoteListWithData took one for each.
int Surplus(const CTextSet::Counts& counts) {
    return counts.bFirst && counts.nHere > counts.nOther ? counts.nHere - counts.nOther : 0;
}

// The uses to give back for `token` of the old list: its surplus, but never the last use of
// a symbol that the new list still names. Its entry may hold fewer uses than the list names
// (a clear let go of them, and the list then gave it one), and it must stay, with its stock
// key and its series, for as long as the list names it.
int UsesToGiveBack(const CPoolRegistry& registry, const CTextSet& oldSet, const CTextSet& newSet,
                   const CString& token) {
    const CTextSet::Counts counts = oldSet.CountsOf(token, newSet);
    const int surplus = Surplus(counts);
    if (surplus == 0 || counts.nOther == 0)
        return surplus;
    const CStockKeyProxy* entry = registry.Find(token);
    const int spare = entry ? entry->m_nUseCount - 1 : 0;
    return surplus < spare ? surplus : (spare > 0 ? spare : 0);
}

} // namespace

bool CStockkeyPoolMgr2::AddPoolStockKeys(const CString& list, bool keep) {
    CPoolBooks& books = CPoolBooks::Of(*this);
    if (!books.pService)
        return false;
    CCallGuard call(books.CallsUnderWay(), this, __func__);
    if (call.Refused())
        return false;
    const std::vector<CString> tokens = GetTokens(list, ',');
    std::vector<char> taken(tokens.size(), 0);
    const DWORD number = ZQAddQuote(list, 1, kProxyMode);
    // The list ends at the proxy however the uses go.
    struct EndAtProxy {
        DWORD nNumber;
        ~EndAtProxy() { ZQRemoveQuote(nNumber, kProxyMode, kProxyMode); }
    } end{number};
    return TakeUses(*this, call, tokens, keep, true, taken);
}

bool CStockkeyPoolMgr2::UpdatePoolStockKeys(const CString&, bool) {
    return true;
}

DWORD CStockkeyPoolMgr2::AddQuoteListWithData(const CString& list, bool proxyFlag,
                                              bool createFlag) {
    CPoolBooks& books = CPoolBooks::Of(*this);
    if (!books.pService)
        return 0;
    CCallGuard call(books.CallsUnderWay(), this, __func__);
    if (call.Refused())
        return 0;
    // Whatever can run out of memory comes before the proxy registers the list: its
    // symbols, and the node that will remember it.
    const std::vector<CString> tokens = GetTokens(list, ',');
    std::vector<char> taken(tokens.size(), 0);
    std::map<DWORD, CString> made;
    made.emplace(0, list);
    const DWORD number = ZQAddQuote(list, proxyFlag ? 1 : 0, kProxyMode);
    if (number == 0) {
        // The failure result, which would reach the host as such: no number to end the list
        // by, so it is ended here, as the proxy may have registered it all the same.
        ZQRemoveQuote(number, kProxyMode, kProxyMode);
        return 0;
    }
    // A number that names a list held already is the proxy's fault: remembering the new one
    // under it would strand the held list's uses, and ending it would end the held list too.
    if (books.mapQuoteList.count(number) != 0)
        return 0;
    try {
        TakeUses(*this, call, tokens, false, createFlag, taken);
    } catch (...) {
        // No number reaches the host, so nobody could end the list: end it here.
        ZQRemoveQuote(number, kProxyMode, kProxyMode);
        throw;
    }
    // Nothing called back can have added a list meanwhile, since it was refused.
    auto node = made.extract(made.begin());
    node.key() = number;
    books.mapQuoteList.insert(std::move(node));
    return number;
}

bool CStockkeyPoolMgr2::UpdateQuoteListWithData(DWORD number, const CString& list, bool proxyFlag,
                                                bool createFlag) {
    CPoolBooks& books = CPoolBooks::Of(*this);
    if (!books.pService)
        return false;
    CCallGuard call(books.CallsUnderWay(), this, __func__);
    if (call.Refused())
        return false;
    auto stored = books.mapQuoteList.find(number);
    if (stored == books.mapQuoteList.end())
        return false;
    // Split and copied before the proxy takes the new list, so that the manager can hold
    // it too whatever happens after.
    const std::vector<CString> oldTokens = GetTokens(stored->second, ',');
    const std::vector<CString> newTokens = GetTokens(list, ',');
    CString text(list);
    const CTextSet oldSet(oldTokens);
    const CTextSet newSet(newTokens);
    // Only a symbol the new list no longer names can come to its last use.
    if (WouldLetGoUnderItsCall(books.registry, oldTokens, [&](const CString& token) {
            const CTextSet::Counts counts = oldSet.CountsOf(token, newSet);
            return counts.nOther ? 0 : Surplus(counts);
        }))
        return false;
    if (ZQUpdateQuote(number, list, proxyFlag ? 1 : 0, kProxyMode) == 0)
        return false;
    stored->second = std::move(text);
    // Giving uses back never fails, so the symbols the list lost have theirs back even when
    // memory runs out while the new symbols take theirs.
    auto giveBackLost = [&] {
        for (const CString& token : oldTokens) {
            for (int n = UsesToGiveBack(books.registry, oldSet, newSet, token); n > 0; --n)
                call.Nested([&] { return DelPoolStockKey(token); });
        }
    };
    try {
        for (const CString& token : newTokens) {
            for (int n = Surplus(newSet.CountsOf(token, oldSet)); n > 0; --n)
                call.Nested([&] { return AddPoolStockKey(token, false, createFlag); });
        }
    } catch (...) {
        giveBackLost();
        throw;
    }
    giveBackLost();
    // Every symbol of the list gets an entry, as CheckStockkey would give it.
    for (const CString& token : newTokens) {
        if (!GetPoolStockKey(token))
            call.Nested([&] { return AddPoolStockKey(token, false, createFlag); });
    }
    return true;
}

bool CStockkeyPoolMgr2::RemoveQuoteListWithData(DWORD number) {
    CPoolBooks& books = CPoolBooks::Of(*this);
    CCallGuard call(books.CallsUnderWay(), this, __func__);
    if (call.Refused())
        return false;
    auto stored = books.mapQuoteList.find(number);
    if (stored == books.mapQuoteList.end())
        return false;
    // Split first; giving uses back never fails.
    const std::vector<CString> tokens = GetTokens(stored->second, ',');
    if (WouldLetGoUnderItsCall(books.registry, tokens, [](const CString&) { return 1; }))
        return false;
    bool all = true;
    for (const CString& token : tokens)
        all = call.Nested([&] { return DelPoolStockKey(token); }) && all;
    books.mapQuoteList.erase(stored);
    ZQRemoveQuote(number, kProxyMode, kProxyMode);
    return all;
}

void CStockkeyPoolMgr2::UpdateStocksData(LONG value, const CString& list) {
    ZQUpdateData(list, value, "");
}
