// CTextSet: how often a text is among the tokens of a list, asked for every token of the
// other list when a quote list changes: a CTextTable of the tokens' first occurrences with
// their counts, so that a list of n tokens costs n steps whatever texts it holds.
//
// Owns its table only; the tokens stay the caller's and must outlive the set. Internal to the
// library and header-only: a test can build a set over a hash that collides on purpose.
#pragma once

#include <vector>

#include "platform/String.h"
#include "pool/internal/TextHash.h"
#include "pool/internal/TextTable.h"

template <class Hash> class CBasicTextSet {
public:
    // Points into `tokens`; a token that appears twice is held once, at its first place.
    explicit CBasicTextSet(const std::vector<CString>& tokens) {
        m_table.Reserve(tokens.size());
        for (const CString& token : tokens) {
            if (Entry* entry = m_table.Find(token))
                ++entry->nCount;
            else
                m_table.Insert(Entry{&token, 1});
        }
    }

    bool Contains(const CString& text) const { return m_table.Find(text) != nullptr; }
    // How many tokens of the list are `text`; 0 for none.
    int Count(const CString& text) const {
        const Entry* entry = m_table.Find(text);
        return entry ? entry->nCount : 0;
    }
    // Whether `token`, one of the list's own tokens, is the first of its text in the list.
    bool IsFirst(const CString& token) const {
        const Entry* entry = m_table.Find(token);
        return entry && entry->pToken == &token;
    }

private:
    struct Entry {
        const CString* pToken; // the first token of its text
        int nCount;
    };
    struct TextOf {
        const CString& operator()(const Entry& entry) const noexcept { return *entry.pToken; }
    };

    CTextTable<Entry, TextOf, Hash> m_table;
};

typedef CBasicTextSet<CTextHash> CTextSet;
