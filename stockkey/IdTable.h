// CIdTable: a stock key's subscriptions of one kind (tick ids or K-line frequencies), each
// id with its service object, held in one block sorted by ascending id. It only holds the
// pointers: it never calls the service, and its owner takes and gives back the references
// they stand for.
//
// Sorted, so that walks and releases go in ascending id as an ordered map would; flat, so
// that a walk touches one block and a lookup of ids subscribed side by side (1, 2, 3, ...)
// is one step: the entry of id k then lies k places past the first. Other ids are found by
// binary search.
//
// Only MakeRoom and copying allocate. Insert, Erase, Clear and Swap never do and never
// throw, so that a stock key can make room before the service accepts a call and store
// the object after it without risk of failing halfway.
//
// Internal to the library: installed only because stockkey/StockKeyData.h includes it.
// Hosts do not use it; it may change in any version.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

template <class Object> class CIdTable {
public:
    // Named as an ordered map's entries are, so that walks read the same.
    struct Entry {
        int first;      // the id
        Object* second; // its object, never null
    };
    typedef typename std::vector<Entry>::const_iterator const_iterator;

    const_iterator begin() const noexcept { return m_vecEntries.begin(); }
    const_iterator end() const noexcept { return m_vecEntries.end(); }
    bool empty() const noexcept { return m_vecEntries.empty(); }
    std::size_t size() const noexcept { return m_vecEntries.size(); }

    // The object of `id`, or null.
    Object* Find(int id) const noexcept {
        const std::size_t count = m_vecEntries.size();
        if (count == 0)
            return nullptr;
        const Entry* entries = m_vecEntries.data();
        // Unsigned: an id below the first wraps past every offset the table holds.
        const std::size_t offset = Distance(entries[0].first, id);
        if (offset < count && entries[offset].first == id)
            return entries[offset].second;
        if (SideBySide(entries, count))
            return nullptr; // `id` is not among them
        return Searched(entries, count, id);
    }

    // The table read once for a run of lookups during which it does not change (the ticks of
    // one notification: the stock key refuses changes while its call is under way), so that
    // each lookup reads only the entry it lands on.
    class Lookup {
    public:
        explicit Lookup(const CIdTable& table) noexcept
            : m_pEntries(table.m_vecEntries.data()), m_nCount(table.m_vecEntries.size()),
              m_nFirst(m_nCount ? m_pEntries[0].first : 0),
              m_bSideBySide(m_nCount == 0 || CIdTable::SideBySide(m_pEntries, m_nCount)) {}

        // Whether the ids run 1 apart, for FindSideBySide.
        bool SideBySide() const noexcept { return m_bSideBySide; }
        // Find, for a table whose ids run 1 apart.
        Object* FindSideBySide(int id) const noexcept {
            const std::size_t offset = Distance(m_nFirst, id);
            return offset < m_nCount ? m_pEntries[offset].second : nullptr;
        }
        // The object of `id`, or null, as CIdTable::Find gives it.
        Object* Find(int id) const noexcept {
            if (m_bSideBySide)
                return FindSideBySide(id);
            const std::size_t offset = Distance(m_nFirst, id);
            if (offset < m_nCount && m_pEntries[offset].first == id)
                return m_pEntries[offset].second;
            return Searched(m_pEntries, m_nCount, id);
        }

    private:
        const Entry* m_pEntries;
        std::size_t m_nCount;
        int m_nFirst;
        bool m_bSideBySide; // the ids run 1 apart: the entry of id k lies k - first places in
    };

    // Room for one more entry, so that the next Insert does not allocate.
    void MakeRoom() {
        const std::size_t count = m_vecEntries.size();
        if (count == m_vecEntries.capacity())
            m_vecEntries.reserve(count < 2 ? 4 : 2 * count);
    }
    // Stores `object` under `id` unless the table has an entry for it already, which keeps
    // its own object; false then. Needs the room of a MakeRoom since the last insert.
    bool Insert(int id, Object* object) noexcept {
        const Entry* at = LowerBound(id);
        if (at != m_vecEntries.data() + m_vecEntries.size() && at->first == id)
            return false;
        // Within capacity, an entry of two plain values moves without allocating.
        m_vecEntries.insert(m_vecEntries.begin() + (at - m_vecEntries.data()), Entry{id, object});
        return true;
    }
    // Removes the entry of `id`, if any, and gives its object (else null).
    Object* Erase(int id) noexcept {
        const Entry* at = LowerBound(id);
        if (at == m_vecEntries.data() + m_vecEntries.size() || at->first != id)
            return nullptr;
        Object* object = at->second;
        m_vecEntries.erase(m_vecEntries.begin() + (at - m_vecEntries.data()));
        return object;
    }
    // Forgets every entry; the block stays for later subscriptions.
    void Clear() noexcept { m_vecEntries.clear(); }
    void Swap(CIdTable& other) noexcept { m_vecEntries.swap(other.m_vecEntries); }

private:
    static std::size_t Distance(int from, int to) noexcept {
        return static_cast<std::uint32_t>(static_cast<std::uint32_t>(to) -
                                          static_cast<std::uint32_t>(from));
    }
    // Whether the `count` (at least one) ids run 1 apart, each k places past the first.
    static bool SideBySide(const Entry* entries, std::size_t count) noexcept {
        return Distance(entries[0].first, entries[count - 1].first) == count - 1;
    }
    static const Entry* LowerBound(const Entry* entries, std::size_t count, int id) noexcept {
        return std::lower_bound(entries, entries + count, id,
                                [](const Entry& entry, int key) { return entry.first < key; });
    }
    // `id`'s object among `count` sorted entries by binary search, or null.
    static Object* Searched(const Entry* entries, std::size_t count, int id) noexcept {
        const Entry* found = LowerBound(entries, count, id);
        return found != entries + count && found->first == id ? found->second : nullptr;
    }
    const Entry* LowerBound(int id) const noexcept {
        return LowerBound(m_vecEntries.data(), m_vecEntries.size(), id);
    }

    std::vector<Entry> m_vecEntries;
};
