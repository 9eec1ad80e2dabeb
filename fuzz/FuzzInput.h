// FuzzInput: reads a fuzzer's bytes as the values a target needs, and gives zeros once they
// run out, so that every input means something.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_pData(data), m_nLeft(size) {}

    bool Empty() const { return m_nLeft == 0; }
    std::uint8_t Byte() {
        if (m_nLeft == 0)
            return 0;
        --m_nLeft;
        return *m_pData++;
    }
    std::int32_t Int() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | Byte();
        return static_cast<std::int32_t>(value);
    }
    // A position or length near the text's ends, or any 32-bit value.
    std::int32_t Offset(int length) {
        const std::uint8_t kind = Byte();
        switch (kind % 4) {
        case 0:
            return static_cast<std::int32_t>(Byte()) - 8;
        case 1:
            return length - static_cast<std::int32_t>(Byte() % 16);
        default:
            return Int();
        }
    }
    // Up to `limit` bytes, or up to the next byte equal to `end`.
    std::string Text(std::size_t limit, int end = -1) {
        std::string text;
        while (m_nLeft > 0 && text.size() < limit) {
            const std::uint8_t byte = Byte();
            if (byte == end)
                break;
            text.push_back(static_cast<char>(byte));
        }
        return text;
    }
    std::string Rest() { return Text(m_nLeft); }

private:
    const std::uint8_t* m_pData;
    std::size_t m_nLeft;
};
