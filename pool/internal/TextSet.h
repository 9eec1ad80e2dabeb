// CTextSet: how often a text is among the tokens of a list, asked for every token of both
// lists when a quote list changes: a CTextTable of the tokens' first occurrences, each with
// its count as the slot's tag, so that a list of n tokens costs n steps whatever texts it
// holds.
//
// Owns its table only; the tokens stay the caller's and must outlive the set. Internal to the
// library and header-only: a test can build a set over a hash that collides on purpose.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/String.h"
#include "pool/internal/TextHash.h"
#include "pool/internal/TextTable.h"

template <class Hash> class CBasicTextSet {
public:
    // Points into `tokens`; a token that appears twice is held once, at its first place, with
    // its count in the slot's tag.
    explicit CBasicTextSet(const std::vector<CString>& tokens) {
        m_table.Reserve(tokens.size());
        for (const CString& token : tokens) {
            const std::uint32_t hash = m_table.HashOf(token);
            if (const CString** found = m_table.Find(token, hash))
                ++Table::TagOf(*found);
            else
                m_table.Insert(&token, 1, hash);
        }
    }

    bool Contains(const CString& text) const { return Count(text) > 0; }
    // How many tokens of the list are `text`; 0 for none.
    int Count(const CString& text) const {
        const CString* const* found = m_table.Find(text);
        return found ? static_cast<int>(Table::TagOf(*found)) : 0;
    }

    // `token`, one of this list's own tokens, beside `other`: whether it is the first of its
    // text here, and how often each list names it. The text is hashed once for both (the
    // hash is keyed once per process), and each table probed once.
    struct Counts {
        bool bFirst;
        int nHere;
        int nOther;
    };
    Counts CountsOf(const CString& token, const CBasicTextSet& other) const {
        const std::uint32_t hash = m_table.HashOf(token);
        const CString* const* here = Mutable(m_table).Find(token, hash);
        const CString* const* there = Mutable(other.m_table).Find(token, hash);
        return Counts{here && *here == &token, here ? static_cast<int>(Table::TagOf(*here)) : 0,
                      there ? static_cast<int>(Table::TagOf(*there)) : 0};
    }

private:
    struct TextOf {
        const CString& operator()(const CString* token) const noexcept { return *token; }
    };
    typedef CTextTable<const CString*, TextOf, Hash> Table;

    // The table's hashed Find is not const; it changes nothing.
    static Table& Mutable(const Table& table) { return const_cast<Table&>(table); }

    Table m_table;
};

typedef CBasicTextSet<CTextHash> CTextSet;
