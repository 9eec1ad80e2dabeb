/// \file
/// The values that the stock key's getters give when something they need is missing.
/// Callers test for them, so they are part of the interface.
#pragma once

#include "platform/WinTypes.h"

/// The library's named values.
namespace ziDadazAru2 {

/// The 32-bit getters: the smallest 32-bit integer, 0x80000000, a LONG as they give it.
constexpr LONG kMissingValue = -2147483647 - 1;
/// CStockKey2::GetVolumeField: no quote.
constexpr double kNoQuoteVolume = -1.0;
/// CStockKey2::GetVolumeField: a negative volume; CStockKey2::GetTickVolumeField: no key, or
/// the tick id not subscribed.
constexpr double kMissingVolume = -2147483648.0;
/// The text of a price that cannot be shown. (No quote or no format helper gives the empty
/// text.)
constexpr const char* kNoPriceText = "--";
/// The text of an attribute that cannot be read.
constexpr const char* kUndefinedText = "UnDefine";

} // namespace ziDadazAru2
