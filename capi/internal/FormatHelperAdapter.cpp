#include "capi/internal/FormatHelperAdapter.h"

#include "capi/internal/Boundary.h"
#include "capi/internal/Text.h"
#include "capi/internal/Wrap.h"

namespace zicapi {

namespace {

// The text a table's function writes: empty when handed over, its block given back whatever
// happens to the copy made of it.
class CHelperText {
public:
    CHelperText() noexcept { ClearText(&m_text); }
    ~CHelperText() { FreeText(&m_text); }
    CHelperText(const CHelperText&) = delete;
    CHelperText& operator=(const CHelperText&) = delete;

    ZiText* Out() noexcept { return &m_text; }
    CString Take() const { return TextOf(m_text); }

private:
    ZiText m_text;
};

// Calls the table's function, failing for one that is missing or reports failure; one that
// gives ZI_E_NOMEMORY (ZiText_Set's, passed on) ran out of memory.
template <typename Function, typename... Args> void CallTable(Function function, Args... args) {
    const int status = function ? function(args...) : ZI_E_HELPER;
    if (status == ZI_E_NOMEMORY)
        throw std::bad_alloc();
    if (status != 0)
        throw CHelperFailure();
}

} // namespace

CString CFormatHelperAdapter::FormatPrice(std::int32_t value, std::int32_t radix,
                                          std::int32_t decimals, std::int32_t spread) {
    CHelperText text;
    CallTable(m_table->FormatPrice, m_table->context, value, radix, decimals, spread, text.Out());
    return text.Take();
}

CString CFormatHelperAdapter::FormatVolume(double value, std::int32_t format1,
                                           std::int32_t format2) {
    CHelperText text;
    CallTable(m_table->FormatVolume, m_table->context, value, format1, format2, text.Out());
    return text.Take();
}

std::int32_t CFormatHelperAdapter::FindSpread(const VUZorodir::StockAttr* attr, std::int32_t price,
                                              std::int32_t* spread) {
    int result = 0;
    CallTable(m_table->FindSpread, m_table->context, Wrap(attr), price, spread, &result);
    return result;
}

CString CFormatHelperAdapter::GetPriceDiffString(const VUZorodir::StockAttr* attr,
                                                 std::int32_t value1, std::int32_t value2) {
    CHelperText text;
    CallTable(m_table->GetPriceDiffString, m_table->context, Wrap(attr), value1, value2,
              text.Out());
    return text.Take();
}

} // namespace zicapi
