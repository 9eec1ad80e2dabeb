// CSymbolSequence: the symbols that a host asks for, one after another, in the two forms the
// two sides take them: a CString for the library, a text for the baseline. Either drawn at
// random (a fixed seed) over a set of symbols, as windows open over a whole market, or one
// hot symbol over and over.
//
// Owns both forms of every draw; nothing changes it once made. At(i) wraps around, so a
// timed loop can run as long as it likes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/String.h"

class CSymbolSequence {
public:
    typedef std::function<std::string(int)> TextOf;

    // Draws over `textOf(0)` to `textOf(count - 1)`: a power of two of them, at least
    // `count` (a random order that visits most of the set) and between 4,096 and 2^20.
    static CSymbolSequence Random(int count, const TextOf& textOf, std::uint32_t seed);
    // One symbol, every time.
    static CSymbolSequence Hot(const std::string& text);

    const CString& Library(std::size_t at) const { return m_vecLibrary[at & m_nMask]; }
    std::string_view Baseline(std::size_t at) const { return m_vecBaseline[at & m_nMask]; }
    std::size_t Length() const { return m_vecBaseline.size(); }

private:
    explicit CSymbolSequence(const std::vector<std::string>& texts);

    std::vector<CString> m_vecLibrary;
    std::vector<std::string> m_vecBaseline;
    std::size_t m_nMask;
};
