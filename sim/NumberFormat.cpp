/*
 * Formats whole numbers with thousands separators through a custom facet on the classic locale.
 */
#include "sim/NumberFormat.h"

#include <fmt/format.h>

namespace zisim {

namespace {

class CThousands : public std::numpunct<char> {
protected:
    char do_thousands_sep() const override { return ','; }
    // This is the character with value 3, not the digit "3"; the last size repeats for higher
    // groups.
    std::string do_grouping() const override { return "\3"; }
};

} // namespace

const std::locale& GroupingLocale() {
    // The locale takes ownership of the facet, so nothing here deletes it.
    static const std::locale locale(std::locale::classic(), new CThousands);
    return locale;
}

std::string Grouped(long long value) {
    return fmt::format(GroupingLocale(), "{:L}", value);
}

} // namespace zisim
