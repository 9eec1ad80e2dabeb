// CTextSet: whether a text is among the tokens of a list, asked for every token of the other
// list when a quote list changes. An open-addressing table of pointers to the tokens, at most
// half full, under a hash keyed once per process, so that whoever picks the symbol texts cannot
// pick them to collide. No token lies more than MaxProbe slots past its home slot, so no
// question probes further; should building the table need a longer probe all the same (a
// hash that collides, by chance or on purpose), the set gives the table up for the tokens
// sorted and asks by binary search. Either way a list costs at most n log n.
//
// Internal to the library and header-only: a test can build a set over a hash that collides
// on purpose.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <random>
#include <vector>

#include "platform/String.h"

// A hash of a text's bytes under two keys drawn at random the first time one is made. Symbol
// texts are short: up to 8 bytes make one word and one mixing step.
class CTextHash {
public:
    CTextHash() noexcept : m_nSeed(Keys().nSeed), m_nLengthKey(Keys().nLengthKey) {}

    std::uint64_t operator()(const CString& text) const noexcept {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.GetString());
        const std::size_t length = static_cast<std::size_t>(text.GetLength());
        // The length under a key of its own, so that no one knows which texts of different
        // lengths meet.
        std::uint64_t hash = m_nSeed ^ (length * m_nLengthKey);
        if (length > 8) {
            // Whole words, then the last eight bytes, overlapping the word before.
            for (std::size_t at = 0; at + 8 < length; at += 8)
                hash = Mix(hash ^ Load8(bytes + at));
            return Mix(hash ^ Load8(bytes + length - 8));
        }
        // Overlapping reads that together take in every byte.
        std::uint64_t word = 0;
        if (length >= 4) {
            word = Load4(bytes) | static_cast<std::uint64_t>(Load4(bytes + length - 4)) << 32;
        } else if (length > 0) {
            word = static_cast<std::uint64_t>(bytes[0]) << 16 |
                   static_cast<std::uint64_t>(bytes[length / 2]) << 8 | bytes[length - 1];
        }
        return Mix(hash ^ word);
    }

private:
    struct KeyPair {
        std::uint64_t nSeed;
        std::uint64_t nLengthKey; // odd
    };

    static const KeyPair& Keys() noexcept {
        static const KeyPair keys = Draw();
        return keys;
    }

    static KeyPair Draw() noexcept {
        // The clock and an address differ from run to run even where random_device does not.
        std::uint64_t seed =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        seed ^= reinterpret_cast<std::uintptr_t>(&seed);
        std::uint64_t lengthKey = Mix(seed + 0x9e3779b97f4a7c15ULL);
        try {
            std::random_device device;
            seed ^= static_cast<std::uint64_t>(device()) << 32 | device();
            lengthKey ^= static_cast<std::uint64_t>(device()) << 32 | device();
        } catch (const std::exception&) {
            // No random source: the clock and the address alone.
        }
        return KeyPair{Mix(seed), Mix(lengthKey) | 1};
    }

    // Every bit of the result depends on every bit of `x`, which it maps one to one.
    static std::uint64_t Mix(std::uint64_t x) noexcept {
        x ^= x >> 32;
        x *= 0xd6e8feb86659fd93ULL;
        x ^= x >> 32;
        x *= 0xd6e8feb86659fd93ULL;
        x ^= x >> 32;
        return x;
    }
    static std::uint64_t Load8(const unsigned char* bytes) noexcept {
        std::uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }
    static std::uint32_t Load4(const unsigned char* bytes) noexcept {
        std::uint32_t word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }

    std::uint64_t m_nSeed;
    std::uint64_t m_nLengthKey;
};

// `Hash` gives a std::uint64_t for a CString; `MaxProbe` is how far past its home slot a
// token may lie before the set falls back to sorting.
template <class Hash, std::size_t MaxProbe = 64> class CBasicTextSet {
public:
    // Points into `tokens`, which must outlive the set.
    explicit CBasicTextSet(const std::vector<CString>& tokens, const Hash& hash = Hash())
        : m_hash(hash), m_nMask(0), m_bSorted(false) {
        std::size_t size = 16;
        while (size < 2 * tokens.size())
            size *= 2;
        m_vecSlots.assign(size, nullptr);
        m_nMask = size - 1;
        if (!FillTable(tokens)) {
            // The table's block holds the sorted pointers: no further allocation.
            m_vecSlots.clear();
            for (const CString& token : tokens)
                m_vecSlots.push_back(&token);
            std::sort(m_vecSlots.begin(), m_vecSlots.end(), Less);
            m_bSorted = true;
        }
    }

    bool Contains(const CString& text) const {
        if (m_bSorted)
            return std::binary_search(m_vecSlots.begin(), m_vecSlots.end(), &text, Less);
        std::size_t slot = SlotOf(text);
        for (std::size_t probe = 0; probe <= MaxProbe && m_vecSlots[slot]; ++probe) {
            if (*m_vecSlots[slot] == text)
                return true;
            slot = (slot + 1) & m_nMask;
        }
        return false;
    }

    // Whether the set gave its table up for the sorted tokens.
    bool IsSorted() const noexcept { return m_bSorted; }

private:
    static bool Less(const CString* a, const CString* b) noexcept { return *a < *b; }

    std::size_t SlotOf(const CString& text) const {
        return static_cast<std::size_t>(m_hash(text)) & m_nMask;
    }

    // False as soon as a token would lie more than MaxProbe slots past its home slot.
    bool FillTable(const std::vector<CString>& tokens) {
        for (const CString& token : tokens) {
            std::size_t slot = SlotOf(token);
            for (std::size_t probe = 0; m_vecSlots[slot] && *m_vecSlots[slot] != token; ++probe) {
                if (probe == MaxProbe)
                    return false;
                slot = (slot + 1) & m_nMask;
            }
            m_vecSlots[slot] = &token;
        }
        return true;
    }

    Hash m_hash;
    std::vector<const CString*> m_vecSlots; // the table (null: free), or the sorted tokens
    std::size_t m_nMask;
    bool m_bSorted;
};

typedef CBasicTextSet<CTextHash> CTextSet;
