/*
 * Turns counts, seconds and byte sizes into short text with fmt. The whole numbers take their
 * separators from one shared locale, while decimals get theirs by hand on the finished text.
 */
#include "sim/session/NumberFormat.h"

#include <algorithm>

#include <fmt/format.h>

namespace zisim {

namespace {

class CThousands : public std::numpunct<char> {
protected:
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
};

} // namespace

const std::locale& GroupingLocale() {
    // The locale takes ownership of the facet made with new and deletes it, so nothing here may.
    static const std::locale locale(std::locale::classic(), new CThousands);
    return locale;
}

std::string Grouped(long long value) {
    return fmt::format(GroupingLocale(), "{:L}", value);
}

std::string GroupedDecimal(double value) {
    std::string text = fmt::format("{}", value);
    // Exponents ("1e+20") and "inf" have no digits to group.
    if (text.find_first_not_of("-0123456789.") != std::string::npos)
        return text;
    const std::size_t first = text[0] == '-' ? 1 : 0;
    // Working from right to left keeps the positions still to come valid. "1234567.5" has its
    // point at 7, so commas go in at 4 and then 1, giving "1,234,567.5".
    for (std::size_t at = std::min(text.find('.'), text.size()); at > first + 3; at -= 3)
        text.insert(at - 3, ",");
    return text;
}

std::string ShortSeconds(double seconds) {
    return seconds < 0.1 ? fmt::format("{:.3f}", seconds) : fmt::format("{:.2f}", seconds);
}

std::string Bytes(long long bytes) {
    const char* const units[] = {"bytes", "kB", "MB", "GB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    // GB is the last unit, so larger sizes just grow in it.
    while (value >= 1000.0 && unit < 3) {
        value /= 1000.0;
        ++unit;
    }
    if (unit == 0)
        return fmt::format("{} bytes", bytes);
    return value < 10.0 ? fmt::format("{:.1f} {}", value, units[unit])
                        : fmt::format("{:.0f} {}", value, units[unit]);
}

} // namespace zisim
