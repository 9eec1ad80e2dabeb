// CTextIndex: a hash index beside ordered maps keyed by text, which finds an entry by its
// text in a step or two where a map walks the depth of its tree. The maps keep the order
// (the walks in symbol order need it); the index only answers "which entry has this text".
//
// It holds the maps' iterators (a map never moves its entries, and one merged into another
// keeps them where they are) in an open-addressing table, each with the hash of its text,
// at most half full; a hash of 0 marks a free slot. The hash is keyed once per process
// (CTextHash), so that whoever picks the texts cannot pick them to collide. Removing an
// entry moves the entries behind it back, so no slot is ever marked deleted and a lookup
// stops at the first free slot.
//
// Owns its table only; the map's entries stay the map's. Reserve is the one call that
// allocates: Insert, Erase, Clear and Swap never allocate and never throw, so that the owner
// can make room before anything that cannot be taken back, and keep the index and the map
// in step after it with steps that cannot fail. The owner inserts every entry it adds to the
// map and erases every entry before it leaves the map.
//
// Header-only and internal to the library: a test can build an index over a hash that
// collides on purpose.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/String.h"
#include "pool/TextHash.h"

template <class Iterator, class Hash = CTextHash> class CTextIndex {
public:
    CTextIndex() noexcept : m_nMask(0), m_nCount(0) {}
    CTextIndex(const CTextIndex&) = delete;
    CTextIndex& operator=(const CTextIndex&) = delete;

    // The map's iterator of the entry whose text is `text`, or null.
    const Iterator* Find(const CString& text) const noexcept {
        if (m_nCount == 0)
            return nullptr;
        const std::uint64_t hash = HashOf(text);
        for (std::size_t at = Home(hash);; at = (at + 1) & m_nMask) {
            const Slot& slot = m_vecSlots[at];
            if (slot.nHash == 0)
                return nullptr;
            if (slot.nHash == hash && slot.itEntry->first == text)
                return &slot.itEntry;
        }
    }

    // Room for `count` entries in all, so that Insert up to that many does not allocate.
    // Running out of memory leaves the index as it was.
    void Reserve(std::size_t count) {
        if (count <= m_vecSlots.size() / 2)
            return;
        std::size_t size = m_vecSlots.empty() ? 16 : m_vecSlots.size();
        while (size / 2 < count)
            size *= 2;
        std::vector<Slot> slots(size);
        slots.swap(m_vecSlots);
        m_nMask = size - 1;
        for (const Slot& slot : slots) {
            if (slot.nHash != 0)
                Place(slot);
        }
    }
    // Indexes `entry`, whose text the index must not hold yet, in the room of a Reserve.
    void Insert(Iterator entry) noexcept {
        assert(m_nCount + 1 <= m_vecSlots.size() / 2);
        Place(Slot{HashOf(entry->first), entry});
        ++m_nCount;
    }
    // Forgets `entry`, which the index must hold.
    void Erase(Iterator entry) noexcept {
        const std::uint64_t hash = HashOf(entry->first);
        std::size_t hole = Home(hash);
        while (m_vecSlots[hole].nHash != hash || m_vecSlots[hole].itEntry != entry) {
            assert(m_vecSlots[hole].nHash != 0);
            hole = (hole + 1) & m_nMask;
        }
        // Each entry behind the hole that may stand there (its home is not between the hole
        // and where it stands) moves back into it, leaving a hole of its own.
        for (std::size_t at = (hole + 1) & m_nMask; m_vecSlots[at].nHash != 0;
             at = (at + 1) & m_nMask) {
            const std::size_t home = Home(m_vecSlots[at].nHash);
            if (((at - home) & m_nMask) >= ((at - hole) & m_nMask)) {
                m_vecSlots[hole] = m_vecSlots[at];
                hole = at;
            }
        }
        m_vecSlots[hole] = Slot();
        --m_nCount;
    }
    // Forgets every entry and gives the table back.
    void Clear() noexcept {
        std::vector<Slot>().swap(m_vecSlots);
        m_nMask = 0;
        m_nCount = 0;
    }
    void Swap(CTextIndex& other) noexcept {
        m_vecSlots.swap(other.m_vecSlots);
        std::swap(m_nMask, other.m_nMask);
        std::swap(m_nCount, other.m_nCount);
    }
    std::size_t Size() const noexcept { return m_nCount; }

private:
    struct Slot {
        std::uint64_t nHash; // 0: free
        Iterator itEntry;
    };

    std::uint64_t HashOf(const CString& text) const noexcept {
        const std::uint64_t hash = m_hash(text);
        return hash != 0 ? hash : 1;
    }
    std::size_t Home(std::uint64_t hash) const noexcept {
        return static_cast<std::size_t>(hash) & m_nMask;
    }
    // Puts `slot` in the first free slot from its home; the table always has one.
    void Place(const Slot& slot) noexcept {
        std::size_t at = Home(slot.nHash);
        while (m_vecSlots[at].nHash != 0)
            at = (at + 1) & m_nMask;
        m_vecSlots[at] = slot;
    }

    std::vector<Slot> m_vecSlots;
    std::size_t m_nMask;
    std::size_t m_nCount;
    Hash m_hash;
};
