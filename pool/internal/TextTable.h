// CTextTable: the library's one hash table of values looked up by a symbol text (the
// registry's index, the quote lists' token sets), so that one policy answers texts chosen
// from outside: the hash is keyed once per process (CTextHash), so that whoever picks the
// texts cannot pick them to collide.
//
// Open addressing with linear probing, at most half full. A slot holds a value, 32 bits of
// its text's hash and 32 bits its owner keeps with it (its tag: the registry's place of the
// entry in its order), in one block: for a pointer value a slot is 16 bytes, four to a cache
// line, so that a lookup reads the line of its home and, where the hash matches, finds the
// value on it. A hash of 0 marks a free slot. Erasing moves the values behind the hole back,
// so no slot is ever marked deleted and a lookup stops at the first free slot.
//
// Owns its slots; a value names what it stands for (TextOf gives its text) and owns nothing
// the table knows of. Reserve is the one call that allocates: Insert, Erase, Clear and Swap
// never allocate and never throw, so that an owner can make room before anything that
// cannot be taken back and keep its books whole after it with steps that cannot fail. A
// value found stays where it is only until the next Insert or Erase.
//
// Header-only and internal to the library: a test can build a table over a hash that
// collides on purpose.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/String.h"
#include "pool/internal/TextHash.h"

// `Value` is copied bit by bit when slots move; `TextOf` gives the text of a value.
template <class Value, class TextOf, class Hash = CTextHash> class CTextTable {
    static_assert(std::is_trivially_copyable<Value>::value, "values move as they are");

public:
    CTextTable() noexcept : m_nMask(0), m_nCount(0) {}
    CTextTable(const CTextTable&) = delete;
    CTextTable& operator=(const CTextTable&) = delete;

    // The value whose text is `text`, or null.
    Value* Find(const CString& text) noexcept { return SlotOf(text, HashOf(text)); }
    const Value* Find(const CString& text) const noexcept {
        return const_cast<CTextTable*>(this)->Find(text);
    }
    // The same for a text whose hash HashOf gave, so that an owner that finds a text and then
    // inserts or erases it hashes it once.
    Value* Find(const CString& text, std::uint32_t hash) noexcept { return SlotOf(text, hash); }
    // The 32 bits of the keyed hash that a slot keeps, and that choose its home (past 2^32
    // slots only the first 2^32 would be homes: slower, never wrong).
    std::uint32_t HashOf(const CString& text) const noexcept {
        const std::uint32_t hash = static_cast<std::uint32_t>(m_hash(text));
        return hash != 0 ? hash : 1;
    }
    // The tag kept with a value that Find gave.
    static std::uint32_t& TagOf(Value& found) noexcept {
        return reinterpret_cast<Slot&>(found).nTag;
    }
    static std::uint32_t TagOf(const Value& found) noexcept {
        return reinterpret_cast<const Slot&>(found).nTag;
    }

    // Room for `count` values in all, so that Insert up to that many does not allocate.
    // Running out of memory leaves the table as it was.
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
    // Holds `value`, whose text the table must not hold yet, with `tag`, in the room of a
    // Reserve.
    Value& Insert(const Value& value, std::uint32_t tag = 0) noexcept {
        return Insert(value, tag, HashOf(m_textOf(value)));
    }
    // The same with the hash of its text, as HashOf gave.
    Value& Insert(const Value& value, std::uint32_t tag, std::uint32_t hash) noexcept {
        assert(m_nCount + 1 <= m_vecSlots.size() / 2 && hash == HashOf(m_textOf(value)));
        ++m_nCount;
        return Place(Slot{value, hash, tag});
    }
    // Forgets the value whose text is `text`, which the table must hold, and gives it (and
    // its tag, when asked).
    Value Erase(const CString& text, std::uint32_t* tag = nullptr) noexcept {
        return Erase(text, HashOf(text), tag);
    }
    // The same for a text whose hash HashOf gave.
    Value Erase(const CString& text, std::uint32_t hash, std::uint32_t* tag) noexcept {
        assert(hash == HashOf(text));
        std::size_t hole = Home(hash);
        while (m_vecSlots[hole].nHash != hash || !Holds(m_vecSlots[hole].value, text)) {
            assert(m_vecSlots[hole].nHash != 0);
            hole = (hole + 1) & m_nMask;
        }
        const Slot erased = m_vecSlots[hole];
        // Each value behind the hole that may stand there (its home is not between the hole
        // and where it stands) moves back into it, leaving a hole of its own.
        for (std::size_t at = (hole + 1) & m_nMask; m_vecSlots[at].nHash != 0;
             at = (at + 1) & m_nMask) {
            const std::size_t home = Home(m_vecSlots[at].nHash);
            if (((at - home) & m_nMask) >= ((at - hole) & m_nMask)) {
                m_vecSlots[hole] = m_vecSlots[at];
                hole = at;
            }
        }
        m_vecSlots[hole].nHash = 0;
        --m_nCount;
        if (tag)
            *tag = erased.nTag;
        return erased.value;
    }
    // Forgets every value and gives the slots back.
    void Clear() noexcept {
        std::vector<Slot>().swap(m_vecSlots);
        m_nMask = 0;
        m_nCount = 0;
    }
    void Swap(CTextTable& other) noexcept {
        m_vecSlots.swap(other.m_vecSlots);
        std::swap(m_nMask, other.m_nMask);
        std::swap(m_nCount, other.m_nCount);
    }
    std::size_t Size() const noexcept { return m_nCount; }
    // How many slots past its home the farthest value lies: what the longest lookup walks.
    std::size_t LongestProbe() const noexcept {
        std::size_t longest = 0;
        for (std::size_t at = 0; at < m_vecSlots.size(); ++at) {
            if (m_vecSlots[at].nHash != 0)
                longest = std::max(longest, (at - Home(m_vecSlots[at].nHash)) & m_nMask);
        }
        return longest;
    }

private:
    // The value first, so that a value found is where its slot starts (TagOf).
    struct Slot {
        Value value;
        std::uint32_t nHash; // 0: free
        std::uint32_t nTag;
    };
    static_assert(std::is_standard_layout<Slot>::value && offsetof(Slot, value) == 0,
                  "a value found is where its slot starts");

    Value* SlotOf(const CString& text, std::uint32_t hash) noexcept {
        if (m_nCount == 0)
            return nullptr;
        for (std::size_t at = Home(hash);; at = (at + 1) & m_nMask) {
            Slot& slot = m_vecSlots[at];
            if (slot.nHash == 0)
                return nullptr;
            if (slot.nHash == hash && m_textOf(slot.value) == text)
                return &slot.value;
        }
    }
    std::size_t Home(std::uint32_t hash) const noexcept { return hash & m_nMask; }
    // An owner erasing a value by the value's own text passes that very object.
    bool Holds(const Value& value, const CString& text) const noexcept {
        const CString& own = m_textOf(value);
        return &own == &text || own == text;
    }
    // Puts `slot` in the first free slot from its home; the table always has one.
    Value& Place(const Slot& slot) noexcept {
        std::size_t at = Home(slot.nHash);
        while (m_vecSlots[at].nHash != 0)
            at = (at + 1) & m_nMask;
        m_vecSlots[at] = slot;
        return m_vecSlots[at].value;
    }

    std::vector<Slot> m_vecSlots;
    std::size_t m_nMask;
    std::size_t m_nCount;
    Hash m_hash;
    TextOf m_textOf;
};
