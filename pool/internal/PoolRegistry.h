// CPoolRegistry: a pool manager's registry, from symbol text (exact, case-sensitive) to its
// entry (CStockKeyProxy), found in a step or two, with the walks in symbol order that the
// manager needs.
//
// Representation: m_order holds a share of every entry, the first m_nSorted of them in
// symbol order and those inserted since after them, with an empty share where an entry left;
// m_index (a CTextTable) finds each entry by its text, with its place in m_order as the
// slot's tag (so the order holds fewer than 2^32 shares). Invariant:
// the index holds exactly the entries of m_order, each under its own text and at its own
// place, and m_order's first m_nSorted entries are in symbol order. Agrees() checks it; debug
// builds check the counts after every change and the whole at every walk that sorts. A walk first
// sorts the newer entries into place and closes the gaps, and nothing else moves an entry:
// the order is kept lazily, so the members that hold it are mutable, and a reading walk,
// like any const call, may sort.
//
// Owns its shares of the entries (managers copied from it share them) and its room.
// MakeRoom is the one call that allocates: Insert, Erase, the walks, Swap and the destructor
// never allocate and never throw, so that the manager can make room before it binds a stock
// key and keep the registry whole after it with steps that cannot fail. An entry found stays
// valid while it is registered; the registry lets go of its entries in reverse symbol order.
//
// Internal to the library, and header-only: the tests check the invariant through the class.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/String.h"
#include "pool/internal/StockKeyProxy.h"
#include "pool/internal/TextTable.h"
#include "stockkey/internal/StockKeyCalls.h"

class CPoolRegistry {
public:
    CPoolRegistry() = default;
    // The same entries, shared.
    CPoolRegistry(const CPoolRegistry& other);
    CPoolRegistry& operator=(const CPoolRegistry&) = delete;
    ~CPoolRegistry();

    // The entry registered under `text`, or null.
    CStockKeyProxy* Find(const CString& text) const noexcept {
        CStockKeyProxy* const* found = m_index.Find(text);
        return found ? *found : nullptr;
    }
    // The same, with the text's hash for an Insert or Erase under that text after it, so
    // that a symbol bound and registered, or found and let go, is hashed once.
    CStockKeyProxy* Find(const CString& text, std::uint32_t& hash) const noexcept {
        hash = m_index.HashOf(text);
        CStockKeyProxy* const* found = m_index.Find(text, hash);
        return found ? *found : nullptr;
    }
    std::size_t Size() const noexcept { return m_index.Size(); }

    // Room to insert one entry more without allocating. Running out of memory changes
    // nothing that is registered.
    void MakeRoom();
    // Registers `entry`, whose symbol has no entry yet, in the room of a MakeRoom; `hash` is
    // its symbol's, as Find gave.
    void Insert(boost::shared_ptr<CStockKeyProxy> entry, std::uint32_t hash) noexcept;
    // Unregisters `entry` and hands over the registry's share of it, for the caller to let
    // go once the books are whole. Allowed on the entry a walk is visiting.
    [[nodiscard]] boost::shared_ptr<CStockKeyProxy> Erase(CStockKeyProxy& entry) noexcept {
        return Erase(entry, m_index.HashOf(entry.GetSymbol()));
    }
    // The same with its symbol's hash, as Find gave.
    [[nodiscard]] boost::shared_ptr<CStockKeyProxy> Erase(CStockKeyProxy& entry,
                                                          std::uint32_t hash) noexcept;

    // Calls `visit` on every entry in symbol order until it returns true, and gives the entry
    // it stopped at, or null. `visit` may erase the entry it is given and no other; it may
    // walk again. Const, since a reading walk needs the order too.
    template <class Visit> CStockKeyProxy* Walk(Visit visit) const {
        Settle();
        // Settled, an outer walk meets no gap ahead of it: only the entry it visits may leave.
        const bool outer = m_nWalks == 0;
        const WalkMark mark(m_nWalks);
        for (std::size_t at = 0; at < m_order.size(); ++at) {
#if defined(__GNUC__)
            // In the loop itself: GCC drops a function that only asks for memory.
            if (outer && at + kEntriesAhead < m_order.size()) {
                assert(m_order[at + kStockKeysAhead] && m_order[at + kServiceKeysAhead]);
                const CStockKeyProxy* serviceKeys = m_order[at + kServiceKeysAhead].get();
                __builtin_prefetch(m_order[at + kEntriesAhead].get());
                __builtin_prefetch(m_order[at + kStockKeysAhead]->GetStockKey());
                __builtin_prefetch(CStockKeyCalls::ServiceKeyOf(*serviceKeys->GetStockKey()));
            }
#endif
            CStockKeyProxy* entry = m_order[at].get();
            if (entry && visit(*entry))
                return entry;
        }
        return nullptr;
    }

    void Swap(CPoolRegistry& other) noexcept;
    // Whether the representation holds its invariant (above).
    bool Agrees() const noexcept;

private:
    struct TextOf {
        const CString& operator()(const CStockKeyProxy* entry) const noexcept {
            return entry->GetSymbol();
        }
    };
    // Entries by text, each tagged with its place in m_order.
    typedef CTextTable<CStockKeyProxy*, TextOf> Index;
    typedef std::vector<boost::shared_ptr<CStockKeyProxy>> Order;
    // Counts a walk under way for as long as it lasts, however it ends.
    class WalkMark {
    public:
        explicit WalkMark(int& walks) noexcept : m_nWalks(walks) { ++m_nWalks; }
        ~WalkMark() { --m_nWalks; }
        WalkMark(const WalkMark&) = delete;
        WalkMark& operator=(const WalkMark&) = delete;

    private:
        int& m_nWalks;
    };

    // Each entry of a walk is reached through its entry, its stock key, then the service key
    // the stock key calls, each a load that waits for the one before: asking for the entries
    // some steps ahead, for the stock keys of nearer ones and for the service keys of nearer
    // still lets those loads run while the walk visits the entries before them, so that a
    // registry out of the cache costs the walk fewer waits an entry than a list of the
    // service keys would.
    static constexpr std::size_t kEntriesAhead = 12, kStockKeysAhead = 8, kServiceKeysAhead = 4;
    // Sorts the newer entries into place and closes the gaps; never while a walk is under
    // way (an inner walk takes the order as it is: no entry comes during a walk).
    void Settle() const noexcept;

    void CheckCounts() const noexcept;
    // A place in m_order as its tag; MakeRoom keeps the order within 32 bits.
    static std::uint32_t PlaceOf(std::size_t at) noexcept {
        assert(at < UINT32_MAX);
        return static_cast<std::uint32_t>(at);
    }

    mutable Index m_index; // its places follow m_order
    mutable Order m_order;
    mutable Order m_scratch; // room for Settle's merge: empty, with m_order's capacity
    mutable std::size_t m_nSorted = 0;
    mutable std::size_t m_nGaps = 0; // the empty shares in m_order
    mutable int m_nWalks = 0;
};

namespace zipoolregistry {

inline bool BySymbol(const boost::shared_ptr<CStockKeyProxy>& a,
                     const boost::shared_ptr<CStockKeyProxy>& b) noexcept {
    return a->GetSymbol() < b->GetSymbol();
}

inline bool IsGap(const boost::shared_ptr<CStockKeyProxy>& entry) noexcept {
    return !entry;
}

// Capacity for `count` shares, doubling, so that one entry more costs amortised O(1).
inline void Grow(std::vector<boost::shared_ptr<CStockKeyProxy>>& order, std::size_t count) {
    if (order.capacity() < count)
        order.reserve(std::max(count, 2 * order.capacity()));
}

} // namespace zipoolregistry

inline CPoolRegistry::CPoolRegistry(const CPoolRegistry& other) {
    m_index.Reserve(other.Size());
    m_order.reserve(other.Size());
    m_scratch.reserve(other.Size());
    // The other's sorted entries come first in its order, and so in this one.
    for (std::size_t at = 0; at < other.m_order.size(); ++at) {
        const boost::shared_ptr<CStockKeyProxy>& entry = other.m_order[at];
        if (!entry)
            continue;
        if (at < other.m_nSorted)
            ++m_nSorted;
        m_index.Insert(entry.get(), PlaceOf(m_order.size()));
        m_order.push_back(entry);
    }
    CheckCounts();
}

inline CPoolRegistry::~CPoolRegistry() {
    assert(m_nWalks == 0);
    Settle();
    // The last symbol first, each release seeing the registry without it.
    while (!m_order.empty()) {
        const boost::shared_ptr<CStockKeyProxy> entry = std::move(m_order.back());
        m_order.pop_back();
        m_index.Erase(entry->GetSymbol());
    }
}

inline void CPoolRegistry::MakeRoom() {
    // A place is a tag of 32 bits: an order that long is out of memory.
    if (m_order.size() >= UINT32_MAX)
        throw std::bad_alloc();
    m_index.Reserve(Size() + 1);
    zipoolregistry::Grow(m_order, m_order.size() + 1);
    zipoolregistry::Grow(m_scratch, m_order.capacity());
}

inline void CPoolRegistry::Insert(boost::shared_ptr<CStockKeyProxy> entry,
                                  std::uint32_t hash) noexcept {
    assert(entry && !Find(entry->GetSymbol()) && m_order.size() < m_order.capacity());
    m_index.Insert(entry.get(), PlaceOf(m_order.size()), hash);
    m_order.push_back(std::move(entry));
    CheckCounts();
}

inline boost::shared_ptr<CStockKeyProxy> CPoolRegistry::Erase(CStockKeyProxy& entry,
                                                              std::uint32_t hash) noexcept {
    std::uint32_t place = 0;
    [[maybe_unused]] const CStockKeyProxy* erased = m_index.Erase(entry.GetSymbol(), hash, &place);
    assert(erased == &entry);
    const std::size_t at = place;
    boost::shared_ptr<CStockKeyProxy> share = std::move(m_order[at]);
    if (at + 1 == m_order.size()) {
        // The newest leaving at once, as a window opened and closed on a symbol nobody
        // else shows does, leaves no gap.
        m_order.pop_back();
        m_nSorted = std::min(m_nSorted, m_order.size());
    } else {
        ++m_nGaps;
    }
    // Outside walks, gaps never outnumber the entries, so the order stays within about twice
    // their number (a walk's own erases wait for the next walk or erase).
    if (m_nGaps > Size())
        Settle();
    CheckCounts();
    return share;
}

inline void CPoolRegistry::Settle() const noexcept {
    if (m_nWalks > 0 || (m_nGaps == 0 && m_nSorted == m_order.size()))
        return;
    const Order::iterator sortedEnd = m_order.begin() + static_cast<std::ptrdiff_t>(m_nSorted);
    const Order::iterator newerEnd =
        std::remove_if(sortedEnd, m_order.end(), zipoolregistry::IsGap);
    std::sort(sortedEnd, newerEnd, zipoolregistry::BySymbol);
    const Order::iterator olderEnd =
        std::remove_if(m_order.begin(), sortedEnd, zipoolregistry::IsGap);
    // Into the scratch, which has the room: no allocation.
    assert(m_scratch.empty() && m_scratch.capacity() >= m_order.size());
    std::merge(std::make_move_iterator(m_order.begin()), std::make_move_iterator(olderEnd),
               std::make_move_iterator(sortedEnd), std::make_move_iterator(newerEnd),
               std::back_inserter(m_scratch), zipoolregistry::BySymbol);
    m_order.swap(m_scratch);
    m_scratch.clear(); // only empty shares are left in it
    m_nSorted = m_order.size();
    m_nGaps = 0;
    for (std::size_t at = 0; at < m_order.size(); ++at)
        Index::TagOf(*m_index.Find(m_order[at]->GetSymbol())) = PlaceOf(at);
    assert(Agrees());
}

inline void CPoolRegistry::Swap(CPoolRegistry& other) noexcept {
    assert(m_nWalks == 0 && other.m_nWalks == 0);
    m_index.Swap(other.m_index);
    m_order.swap(other.m_order);
    m_scratch.swap(other.m_scratch);
    std::swap(m_nSorted, other.m_nSorted);
    std::swap(m_nGaps, other.m_nGaps);
}

inline bool CPoolRegistry::Agrees() const noexcept {
    std::size_t entries = 0;
    const CStockKeyProxy* previous = nullptr;
    for (std::size_t at = 0; at < m_order.size(); ++at) {
        const CStockKeyProxy* entry = m_order[at].get();
        if (!entry)
            continue;
        ++entries;
        CStockKeyProxy* const* indexed = m_index.Find(entry->GetSymbol());
        if (!indexed || *indexed != entry || Index::TagOf(*indexed) != at)
            return false;
        if (at < m_nSorted) {
            if (previous && !(previous->GetSymbol() < entry->GetSymbol()))
                return false;
            previous = entry;
        }
    }
    return entries == m_index.Size() && entries + m_nGaps == m_order.size() &&
           m_nSorted <= m_order.size() && m_scratch.empty() &&
           m_scratch.capacity() >= m_order.size();
}

inline void CPoolRegistry::CheckCounts() const noexcept {
    assert(m_index.Size() + m_nGaps == m_order.size() && m_nSorted <= m_order.size() &&
           m_scratch.empty());
}
