// The in-memory service's format helper, reached in plain types: the shim's tests build where
// CString is the host's, and the helper's own interface is written in the library's CString.
#pragma once

#include <cstdint>
#include <string>

#include "service/ServiceTypes.h"

namespace shimtest {

std::string MemFormatPrice(std::int32_t value, std::int32_t radix, std::int32_t decimals,
                           std::int32_t spread);
std::string MemFormatVolume(double value, std::int32_t format1, std::int32_t format2);
std::int32_t MemFindSpread(const VUZorodir::StockAttr* attr, std::int32_t price,
                           std::int32_t* spread);
std::string MemPriceDiffString(const VUZorodir::StockAttr* attr, std::int32_t value1,
                               std::int32_t value2);

} // namespace shimtest
