// The payloads of the two service-wide messages that the host hands to DoZQSDataNotify,
// laid out byte by byte as the service sends them (little-endian, unaligned).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zisim {

const unsigned int kMessageGroup = 1;
const unsigned int kMessageListed = 2;
const int kListedRecordWidth = 19;
const int kListedMaxRecords = 10;

// Message 1: a signed 16-bit value of attribute field 112.
std::vector<unsigned char> GroupPayload(std::int16_t value);
// Message 2: a 32-bit count, then one 19-byte record per text at offset 4 + 19 * i; a text
// shorter than 19 bytes ends with a zero byte, a longer one is cut.
std::vector<unsigned char> ListedPayload(const std::vector<std::string>& texts);

} // namespace zisim
