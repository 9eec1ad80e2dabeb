/// \file
/// The payloads of the two service-wide messages, made as the service sends them (the
/// layout is in service/ServiceTypes.h), for tests and the simulator to hand to
/// CStockkeyPoolMgr2::DoZQSDataNotify. Functions only: nothing is kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zimem {

/// Message 1's payload (VUZorodir::kRenewByAttribute): `value` as two little-endian bytes.
std::vector<unsigned char> RenewByAttributePayload(std::int16_t value);

/// Message 2's payload (VUZorodir::kRenewListed): the count of `texts`, then one record per
/// text, zero-padded, a text longer than a record cut. Any count is written, the ones the
/// pool refuses (0, or more than VUZorodir::kListedMaxRecords) included.
std::vector<unsigned char> RenewListedPayload(const std::vector<std::string>& texts);

} // namespace zimem
