// The values that the stock key's getters give when something they need is missing.
// Callers test for them, so they are part of the interface.
#pragma once

#include "platform/WinTypes.h"

namespace ziDadazAru2 {

// The 32-bit getters: the smallest 32-bit integer, 0x80000000, a LONG as they give it.
constexpr LONG kMissingValue = -2147483647 - 1;
// The volume getters: no quote at all, and a negative volume.
constexpr double kNoQuoteVolume = -1.0;
constexpr double kMissingVolume = -2147483648.0;
// The texts: a price that cannot be shown, and an attribute text that cannot be read.
// (No quote or no format helper gives the empty text.)
constexpr const char* kNoPriceText = "--";
constexpr const char* kUndefinedText = "UnDefine";

} // namespace ziDadazAru2
