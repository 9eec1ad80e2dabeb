/// \file
/// CMemFormatHelper: a format helper for tests and the simulator. Prices are written with
/// the decimal places they are given ("123.45"), volumes as whole numbers, and differences
/// with a sign. It counts its calls and, when told, logs them into a service's call log, so
/// that a test sees them in order among the service's own calls.
#pragma once

#include <cstdint>

#include "service/Interfaces.h"

namespace zimem {

class CMemService;

/// A format helper for tests and the simulator that counts its calls and can log them.
///
/// Owns its call counts; may point at a service for its log, which must then outlive it. Every
/// formatting call changes the counts and, when told, the service's log. One thread at a
/// time, with its service; it calls nothing back. More: memservice/MemFormatHelper.h.
class CMemFormatHelper : public VUZorodir::IFormatHelper {
public:
    /// A helper that logs its calls into `log`'s call log while that log is enabled; null
    /// logs nothing. The service must outlive the helper.
    explicit CMemFormatHelper(CMemService* log = nullptr);
    /// Nothing to give back: the helper holds no reference.
    ~CMemFormatHelper() override;

    /// `value` with `decimals` decimal places ("123.45"; none for a count outside 0 to 9);
    /// `radix` and `spread` are only logged.
    CString FormatPrice(std::int32_t value, std::int32_t radix, std::int32_t decimals,
                        std::int32_t spread) override;
    /// `value` as a whole number ("1200"); `format1` and `format2` are only logged.
    CString FormatVolume(double value, std::int32_t format1, std::int32_t format2) override;
    /// Writes SpreadFor(`price`) into `*spread` (when `spread` is not null) and gives 1;
    /// `attr` is not read.
    std::int32_t FindSpread(const VUZorodir::StockAttr* attr, std::int32_t price,
                            std::int32_t* spread) override;
    /// `value1` - `value2` with the record's decimal places and a sign ("+1.50", "-0.25",
    /// "0.00"); no decimal places for a null `attr`.
    CString GetPriceDiffString(const VUZorodir::StockAttr* attr, std::int32_t value1,
                               std::int32_t value2) override;

    /// The spread that FindSpread writes for a price: 1 below 5000, else 5.
    static std::int32_t SpreadFor(std::int32_t price);
    /// How many calls the helper has received, logged or not.
    long Calls() const { return m_nCalls; }

private:
    void Log(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    CMemService* m_pLog;
    long m_nCalls;
};

} // namespace zimem
