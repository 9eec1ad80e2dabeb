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
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/String.h"
#include "pool/TextHash.h"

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
