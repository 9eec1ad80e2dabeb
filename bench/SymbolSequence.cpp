/*
 * Draws symbol texts ahead of time and stores each in both string forms, so that fetching one
 * later costs only a mask and an index.
 */
#include "bench/SymbolSequence.h"

#include <random>

namespace {

const std::size_t kShortest = 4096;
const std::size_t kLongest = std::size_t(1) << 20;

} // namespace

// The mask wraps correctly only for a power of two: 4,096 texts give 4,095, and a single text
// gives 0, so every position reads it.
CSymbolSequence::CSymbolSequence(const std::vector<std::string>& texts)
    : m_vecBaseline(texts), m_nMask(texts.size() - 1) {
    m_vecLibrary.reserve(texts.size());
    for (const std::string& text : texts)
        m_vecLibrary.emplace_back(text.c_str());
}

CSymbolSequence CSymbolSequence::Random(int count, const TextOf& textOf, std::uint32_t seed) {
    std::size_t length = kShortest;
    // A count of 10,000 gives 16,384 draws.
    while (length < static_cast<std::size_t>(count) && length < kLongest)
        length *= 2;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> index(0, count - 1);
    std::vector<std::string> texts;
    texts.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        texts.push_back(textOf(index(rng)));
    return CSymbolSequence(texts);
}

CSymbolSequence CSymbolSequence::Hot(const std::string& text) {
    return CSymbolSequence(std::vector<std::string>(1, text));
}
