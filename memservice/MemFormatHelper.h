// CMemFormatHelper: a format helper for tests and the simulator. Prices are written with
// the decimal places they are given ("123.45"), volumes as whole numbers, and differences
// with a sign. It counts its calls and, when told, logs them into a service's call log, so
// that a test sees them in order among the service's own calls.
#pragma once

#include <cstdint>

#include "service/Interfaces.h"

namespace zimem {

class CMemService;

class CMemFormatHelper : public VUZorodir::IFormatHelper {
public:
    explicit CMemFormatHelper(CMemService* log = nullptr);
    ~CMemFormatHelper() override;

    CString FormatPrice(std::int32_t value, std::int32_t radix, std::int32_t decimals,
                        std::int32_t spread) override;
    CString FormatVolume(double value, std::int32_t format1, std::int32_t format2) override;
    std::int32_t FindSpread(const VUZorodir::StockAttr* attr, std::int32_t price,
                            std::int32_t* spread) override;
    CString GetPriceDiffString(const VUZorodir::StockAttr* attr, std::int32_t value1,
                               std::int32_t value2) override;

    // The spread that FindSpread writes for a price.
    static std::int32_t SpreadFor(std::int32_t price);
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
