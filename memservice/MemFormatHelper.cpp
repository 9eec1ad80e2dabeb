/*
 * Turns scaled integers and volumes into text and counts every call. Each interface method first
 * passes its arguments to Log, then computes its result; both price methods share FixedPoint for
 * the digits. The service is touched only for logging.
 */
#include "memservice/MemFormatHelper.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "memservice/MemService.h"

namespace zimem {

namespace {

// Writes -25 with 2 decimals as "-0.25": scale is 100, magnitude 25, giving 0 and 25, the latter
// zero-padded to the decimal count. The sign is a separate prefix because the whole part 0 could
// not carry the minus.
CString FixedPoint(long long value, int decimals, bool sign) {
    if (decimals < 0 || decimals > 9)
        decimals = 0;
    long long scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const long long magnitude = std::llabs(value);
    const char* prefix = value < 0 ? "-" : (sign && value > 0 ? "+" : "");
    CString text;
    if (decimals == 0)
        text.Format("%s%lld", prefix, magnitude);
    else
        text.Format("%s%lld.%0*lld", prefix, magnitude / scale, decimals, magnitude % scale);
    return text;
}

} // namespace

CMemFormatHelper::CMemFormatHelper(CMemService* log) : m_pLog(log), m_nCalls(0) {}

CMemFormatHelper::~CMemFormatHelper() = default;

CString CMemFormatHelper::FormatPrice(std::int32_t value, std::int32_t radix, std::int32_t decimals,
                                      std::int32_t spread) {
    Log("format: FormatPrice(%d, %d, %d, %d)", value, radix, decimals, spread);
    return FixedPoint(value, decimals, false);
}

CString CMemFormatHelper::FormatVolume(double value, std::int32_t format1, std::int32_t format2) {
    Log("format: FormatVolume(%.1f, %d, %d)", value, format1, format2);
    CString text;
    // Rounds to the nearest whole number, so 1200.6 gives "1201".
    text.Format("%.0f", value);
    return text;
}

std::int32_t CMemFormatHelper::FindSpread(const VUZorodir::StockAttr*, std::int32_t price,
                                          std::int32_t* spread) {
    Log("format: FindSpread(%d)", price);
    if (spread)
        *spread = SpreadFor(price);
    return 1;
}

CString CMemFormatHelper::GetPriceDiffString(const VUZorodir::StockAttr* attr, std::int32_t value1,
                                             std::int32_t value2) {
    Log("format: GetPriceDiffString(%d, %d)", value1, value2);
    // Widening before the subtraction keeps two extreme 32-bit values from overflowing.
    return FixedPoint(static_cast<long long>(value1) - value2, attr ? attr->nDecimal : 0, true);
}

std::int32_t CMemFormatHelper::SpreadFor(std::int32_t price) {
    return price < 5000 ? 1 : 5;
}

void CMemFormatHelper::Log(const char* format, ...) {
    // Counted before the log check, so calls count even with logging off.
    ++m_nCalls;
    if (!m_pLog || !m_pLog->LogEnabled())
        return;
    char line[160];
    va_list args;
    va_start(args, format);
    // A line longer than 159 characters is cut, still null-terminated.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    m_pLog->AddLogLine(line);
}

} // namespace zimem
