// CTextSet: whether a text is among the tokens of a list, asked for every token of the other
// list when a quote list changes: a CTextTable of pointers to the tokens, so that a list of n
// tokens costs n steps whatever texts it holds.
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
    // Points into `tokens`; a token that appears twice is held once.
    explicit CBasicTextSet(const std::vector<CString>& tokens) {
        m_table.Reserve(tokens.size());
        for (const CString& token : tokens) {
            if (!m_table.Find(token))
                m_table.Insert(&token);
        }
    }

    bool Contains(const CString& text) const { return m_table.Find(text) != nullptr; }

private:
    struct TextOf {
        const CString& operator()(const CString* token) const noexcept { return *token; }
    };

    CTextTable<const CString*, TextOf, Hash> m_table;
};

typedef CBasicTextSet<CTextHash> CTextSet;
