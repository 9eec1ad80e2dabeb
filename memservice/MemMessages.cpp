/*
 * Builds each payload in a vector sized up front, so that the one little-endian writer and the
 * text copies only fill in bytes that already exist.
 */
#include "memservice/MemMessages.h"

#include <algorithm>
#include <cstring>

#include "service/ServiceTypes.h"

namespace zimem {

namespace {

void PutLittleEndian(unsigned char* at, std::uint32_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

std::vector<unsigned char> RenewByAttributePayload(std::int16_t value) {
    std::vector<unsigned char> payload(sizeof value);
    // Going through the unsigned type keeps the bit pattern of a negative value: -2 becomes 0xFFFE
    // and is stored as FE FF.
    PutLittleEndian(payload.data(), static_cast<std::uint16_t>(value), sizeof value);
    return payload;
}

std::vector<unsigned char> RenewListedPayload(const std::vector<std::string>& texts) {
    // The offset just past the last record serves as the total size.
    std::vector<unsigned char> payload(VUZorodir::ListedRecordOffset(texts.size()), 0);
    PutLittleEndian(payload.data(), static_cast<std::uint32_t>(texts.size()),
                    VUZorodir::kListedCountWidth);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::size_t width = std::min(texts[i].size(), VUZorodir::kListedRecordWidth);
        std::memcpy(payload.data() + VUZorodir::ListedRecordOffset(i), texts[i].data(), width);
    }
    return payload;
}

} // namespace zimem
