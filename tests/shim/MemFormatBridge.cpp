#include "tests/shim/MemFormatBridge.h"

#include "memservice/MemFormatHelper.h"

namespace shimtest {
namespace {

zimem::CMemFormatHelper& Helper() {
    static zimem::CMemFormatHelper helper;
    return helper;
}

std::string Text(const CString& text) {
    return std::string(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

} // namespace

std::string MemFormatPrice(std::int32_t value, std::int32_t radix, std::int32_t decimals,
                           std::int32_t spread) {
    return Text(Helper().FormatPrice(value, radix, decimals, spread));
}

std::string MemFormatVolume(double value, std::int32_t format1, std::int32_t format2) {
    return Text(Helper().FormatVolume(value, format1, format2));
}

std::int32_t MemFindSpread(const VUZorodir::StockAttr* attr, std::int32_t price,
                           std::int32_t* spread) {
    return Helper().FindSpread(attr, price, spread);
}

std::string MemPriceDiffString(const VUZorodir::StockAttr* attr, std::int32_t value1,
                               std::int32_t value2) {
    return Text(Helper().GetPriceDiffString(attr, value1, value2));
}

} // namespace shimtest
