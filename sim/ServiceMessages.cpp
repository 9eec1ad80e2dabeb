/*
 * Builds the two message payloads byte by byte, so the result does not depend on the byte order or
 * alignment of the machine.
 */
#include "sim/ServiceMessages.h"

#include <algorithm>
#include <cstring>

namespace zisim {

namespace {

void PutLittleEndian(unsigned char* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

std::vector<unsigned char> GroupPayload(std::int16_t value) {
    std::vector<unsigned char> payload(2);
    // The cast keeps the bit pattern: -2 becomes 0xFFFE and is written as FE FF.
    PutLittleEndian(payload.data(), static_cast<std::uint16_t>(value), 2);
    return payload;
}

std::vector<unsigned char> ListedPayload(const std::vector<std::string>& texts) {
    // The zero fill ends short texts; one of 19 bytes or more leaves no zero in its record. Two
    // texts take 4 + 2 * 19 = 42 bytes.
    std::vector<unsigned char> payload(4 + kListedRecordWidth * texts.size(), 0);
    PutLittleEndian(payload.data(), static_cast<std::uint32_t>(texts.size()), 4);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::size_t width =
            std::min(texts[i].size(), static_cast<std::size_t>(kListedRecordWidth));
        std::memcpy(payload.data() + 4 + kListedRecordWidth * i, texts[i].data(), width);
    }
    return payload;
}

} // namespace zisim
