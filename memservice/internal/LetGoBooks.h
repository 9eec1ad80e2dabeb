// CLetGoBooks: what the in-memory service sees of its keys being let go. A key's last
// Release ends its subscriptions, as the library's release expects; a key that goes while
// it still holds a series the host took leaves no trace in the ledger, so these books keep
// one: the series each such key held, the last kKept of them with their symbols.
//
// Three calls tell how a key is being let go, and the books keep a trail of them:
// - a K-line object going before the key's RemoveKDataRef of its frequency is a release
//   walk (a stock key's release gives each K-line object back, then its reference), so that
//   give-back still counts as held when the key goes;
// - a release walk's calls are Releases and RemoveKDataRef only; any other call ends it;
// - a renewal binds and refreshes the symbol's new key just before it lets the former go:
//   a key let go right after another key of its symbol was bound (GetStockKey) or its quote
//   refreshed (RequestQuote, GetQuote, Update) is a renewal's, and is not counted.
//
// What changes state: Called (every call, first), the events, and KeyLetGo. A callback's
// calls leave the trail as it was (Saved, Restore). Internal to the service: not installed,
// never included by hosts.
#pragma once

#include <map>
#include <vector>

#include "memservice/MemOp.h"
#include "memservice/MemService.h"
#include "memservice/MemSymbol.h"

namespace zimem {

class CLetGoBooks {
public:
    static constexpr int kKept = 16;
    static constexpr int kNotes = 16;

    // The calls that tell a release walk or a renewal from the host's own.
    struct Trail {
        const void* pGoneKDataKey = nullptr; // the key of the K-line object that just went
        int nGoneKDataFreq = 0;
        const void* pWalkKey = nullptr; // the key whose release walk noted give-backs
        int nNotes = 0;
        int aNoteFreq[kNotes] = {};
        long aNoteHeld[kNotes] = {};
        const void* pRefreshedKey = nullptr; // bound or refreshed last (null: refused)
        const MemSymbol* pRefreshedSymbol = nullptr;
    };

    // Every call, before its work: the K-line object that went is no longer the last call,
    // and a call other than a Release or a RemoveKDataRef ends a walk and a renewal's mark.
    void Called(Op op) noexcept {
        m_trail.pGoneKDataKey = nullptr;
        if (op == Op::Release || op == Op::RemoveKDataRef)
            return;
        m_trail.pWalkKey = nullptr;
        m_trail.pRefreshedSymbol = nullptr;
    }
    // `key` (null when refused) of `symbol` was bound or had its quote refreshed.
    void Refreshed(const void* key, const MemSymbol& symbol) noexcept {
        m_trail.pRefreshedKey = key;
        m_trail.pRefreshedSymbol = &symbol;
    }
    // The last reference to `key`'s K-line object of `freq` went.
    void KDataGone(const void* key, int freq) noexcept {
        m_trail.pGoneKDataKey = key;
        m_trail.nGoneKDataFreq = freq;
    }
    // Whether a RemoveKDataRef of `freq` on `key` follows its object: read before the call's
    // Called.
    bool FollowsItsObject(const void* key, int freq) const noexcept {
        return m_trail.pGoneKDataKey == key && m_trail.nGoneKDataFreq == freq;
    }
    // A release walk of `key` gave back `freq`, which it held `held` times.
    void GivenBackInWalk(const void* key, int freq, long held) noexcept;
    // `key`'s last reference goes, with its own subscriptions still counted: each series it
    // holds (or gave back in its walk) is recorded, unless a renewal lets it go.
    void KeyLetGo(const void* key, const MemSymbol& symbol, const std::map<int, long>& ticks,
                  const std::map<int, long>& kdata) noexcept;

    Trail Saved() const noexcept { return m_trail; }
    void Restore(const Trail& trail) noexcept { m_trail = trail; }

    // Series recorded so far.
    long Count() const noexcept { return m_nLetGo; }
    // The last kKept of them, oldest first.
    std::vector<CMemService::SeriesRef> Last() const;

private:
    struct Record {
        const MemSymbol* pSymbol; // the service's records of symbols never move
        bool bKData;
        int nNumber;
        long nCount;
    };
    long Noted(int freq) const noexcept;
    void Add(const MemSymbol& symbol, bool kdata, int number, long count) noexcept;

    Trail m_trail;
    long m_nLetGo = 0;
    Record m_aLast[kKept] = {}; // in place: a release allocates nothing
};

} // namespace zimem
