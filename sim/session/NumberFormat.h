/// \file
/// Numbers for people: numbers with thousands separators ("1,234,567", "1,234.5"), through fmt and
/// a locale of our own, so that the output does not depend on the machine's locales. Free
/// functions only; they hold no state but the one grouping locale, made on first use.
#pragma once

#include <locale>
#include <string>

namespace zisim {

/// The locale that groups digits by three with ",".
const std::locale& GroupingLocale();
/// `value` with its digits grouped by three: "1,234,567", "-1,000".
std::string Grouped(long long value);
/// `value` as short as it reads back exactly, its whole part grouped: "100,000", "0.25",
/// "1,234.5".
std::string GroupedDecimal(double value);
/// Seconds with two decimals, or three below a tenth: "1.59", "0.004".
std::string ShortSeconds(double seconds);
/// A size in bytes for people: "812 kB", "4.5 MB", "612 MB", "1.3 GB".
std::string Bytes(long long bytes);

} // namespace zisim
