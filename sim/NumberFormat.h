// Numbers for people: whole numbers with thousands separators ("1,234,567"), through fmt and
// a locale of our own, so that the output does not depend on the machine's locales.
#pragma once

#include <locale>
#include <string>

namespace zisim {

// The locale that groups digits by three with ",".
const std::locale& GroupingLocale();
std::string Grouped(long long value);
// Seconds with two decimals, or three below a tenth: "1.59", "0.004".
std::string ShortSeconds(double seconds);
// A size in bytes for people: "812 kB", "4.5 MB", "612 MB", "1.3 GB".
std::string Bytes(long long bytes);

} // namespace zisim
