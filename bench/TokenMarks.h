// CTokenMarks: which of two lists each token is in, for the baseline's list diff. One
// open-addressing table of views into the lists' texts (linear probing over a power of two of
// slots, at least twice the tokens): the lean form of a hash-set diff, one hash and a probe
// or two per token and one allocation per diff, where a node-based set allocates once per
// token and follows a pointer on every probe.
//
// Owns the slots, not the texts: the lists must outlive it. Mark changes it.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

class CTokenMarks {
public:
    // Room for `tokens` distinct tokens.
    explicit CTokenMarks(std::size_t tokens);

    // Adds `mark` (a nonzero bit) to the marks of `token`.
    void Mark(std::string_view token, unsigned mark);
    // The marks of `token`; 0 when it was never marked.
    unsigned Marks(std::string_view token) const;

private:
    // The slot that holds `token`, or the empty one where it would go.
    std::size_t Find(std::string_view token) const;

    std::vector<std::pair<std::string_view, unsigned>> m_vecSlots; // marks 0: empty
    std::size_t m_nMask;
};
