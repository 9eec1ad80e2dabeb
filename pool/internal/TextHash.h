// CTextHash: a hash of a symbol text under two keys drawn at random once per process, so
// that whoever picks the texts cannot pick them to collide. Used by the quote lists' token
// sets (CTextSet) and by the registry's index (CTextIndex). Internal to the library.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <random>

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
