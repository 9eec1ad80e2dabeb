#include "HostFormat.h"

#include "Output.h"

namespace host {

namespace {

// The bands' upper bounds in whole currency units, and their steps in hundredths.
struct Band {
    std::int32_t below;
    std::int32_t stepHundredths;
};
constexpr Band kBands[] = {{10, 1}, {50, 5}, {100, 10}, {500, 50}, {1000, 100}};
constexpr std::int32_t kTopStepHundredths = 500;

std::uint32_t PowerOfTen(int exponent) {
    std::uint32_t power = 1;
    while (exponent-- > 0)
        power *= 10u;
    return power;
}

} // namespace

CString CHostFormat::FormatPrice(std::int32_t value, std::int32_t radix, std::int32_t decimals,
                                 std::int32_t) {
    ++m_calls;
    if (radix != 10)
        ++m_faults;
    char text[kMostDecimalChars];
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    const int length = value < 0 ? AppendDecimal(text, true, 0u - bits, decimals)
                                 : AppendDecimal(text, false, bits, decimals);
    return CString(text, length);
}

CString CHostFormat::FormatVolume(double value, std::int32_t format1, std::int32_t) {
    ++m_calls;
    char digits[kMostDecimalChars];
    const int count = AppendInt(digits, WholeVolume(value));
    if (format1 != 1)
        return CString(digits, count);
    // Up to ten digits, a sign and three commas.
    char grouped[kMostDecimalChars + 4];
    const int sign = digits[0] == '-' ? 1 : 0;
    int length = 0;
    for (int i = 0; i < count; ++i) {
        const int left = count - i;
        if (i > sign && left % 3 == 0)
            grouped[length++] = ',';
        grouped[length++] = digits[i];
    }
    return CString(grouped, length);
}

std::int32_t CHostFormat::FindSpread(const VUZorodir::StockAttr* attr, std::int32_t price,
                                     std::int32_t* spread) {
    ++m_calls;
    if (!attr || !spread) {
        ++m_faults;
        return 0;
    }
    // Prices are in units of 10^-decimals; the bands and steps are in currency.
    const int decimals = attr->nDecimal < 0 ? 0 : (attr->nDecimal > 6 ? 6 : attr->nDecimal);
    const std::uint32_t unit = PowerOfTen(decimals);
    const std::uint32_t magnitude = price < 0 ? 0u : static_cast<std::uint32_t>(price);
    std::int32_t band = 1;
    std::int32_t stepHundredths = kTopStepHundredths;
    for (const Band& each : kBands) {
        if (magnitude / unit < static_cast<std::uint32_t>(each.below)) {
            stepHundredths = each.stepHundredths;
            break;
        }
        ++band;
    }
    // A step finer than the symbol's decimals is one unit of its last digit.
    const std::uint32_t step =
        decimals >= 2 ? static_cast<std::uint32_t>(stepHundredths) * PowerOfTen(decimals - 2)
                      : static_cast<std::uint32_t>(stepHundredths) / PowerOfTen(2 - decimals);
    *spread = step == 0u ? 1 : static_cast<std::int32_t>(step);
    return band;
}

CString CHostFormat::GetPriceDiffString(const VUZorodir::StockAttr* attr, std::int32_t value1,
                                        std::int32_t value2) {
    ++m_calls;
    if (!attr) {
        ++m_faults;
        return CString("");
    }
    // The difference of two 32-bit values needs 33 bits: its magnitude is taken unsigned.
    const std::uint32_t bits1 = static_cast<std::uint32_t>(value1);
    const std::uint32_t bits2 = static_cast<std::uint32_t>(value2);
    const bool negative = value1 < value2;
    const std::uint32_t magnitude = negative ? bits2 - bits1 : bits1 - bits2;
    char text[kMostDecimalChars + 1];
    int length = 0;
    if (!negative && magnitude != 0u)
        text[length++] = '+';
    length += AppendDecimal(text + length, negative, magnitude, attr->nDecimal);
    return CString(text, length);
}

std::int32_t WholeVolume(double value) {
    if (!(value > -2147483648.0))
        return -2147483647 - 1;
    if (value >= 2147483647.0)
        return 2147483647;
    return static_cast<std::int32_t>(value);
}

} // namespace host
