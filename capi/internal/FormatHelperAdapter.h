// CFormatHelperAdapter: the host's format helper table (ZiFormatHelper) as the IFormatHelper
// the members take, made on the stack for one call. It owns nothing and holds no state between
// calls: each function calls the table's, takes the text it wrote and gives that text's block
// back, and throws CHelperFailure (capi/internal/Boundary.h) when the table's function reports
// failure or is missing, which the call's edge turns into ZI_E_HELPER. The getters hold
// nothing across a helper's call, so nothing is left held when one throws. Internal to the
// library: not installed.
#pragma once

#include <cstdint>

#include "service/Interfaces.h"
#include "ziDadazAru2C.h"

namespace zicapi {

class CFormatHelperAdapter final : public VUZorodir::IFormatHelper {
public:
    // Over `table`, which may be null: no format helper.
    explicit CFormatHelperAdapter(const ZiFormatHelper* table) noexcept : m_table(table) {}
    CFormatHelperAdapter(const CFormatHelperAdapter&) = delete;
    CFormatHelperAdapter& operator=(const CFormatHelperAdapter&) = delete;

    // What the member is given: this adapter, or null for a null table.
    VUZorodir::IFormatHelper* Get() noexcept { return m_table ? this : nullptr; }

    CString FormatPrice(std::int32_t value, std::int32_t radix, std::int32_t decimals,
                        std::int32_t spread) override;
    CString FormatVolume(double value, std::int32_t format1, std::int32_t format2) override;
    std::int32_t FindSpread(const VUZorodir::StockAttr* attr, std::int32_t price,
                            std::int32_t* spread) override;
    CString GetPriceDiffString(const VUZorodir::StockAttr* attr, std::int32_t value1,
                               std::int32_t value2) override;

private:
    const ZiFormatHelper* m_table;
};

} // namespace zicapi
