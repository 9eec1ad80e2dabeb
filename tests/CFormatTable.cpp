/*
 * Presents a C++ format helper as a C table of function pointers. Each table function recovers its
 * CFormatTable from the context pointer, returns -1 if it is the one chosen to fail, and otherwise
 * forwards to the helper. Texts go back through ZiText_Set, and FindSpread's answer through its
 * out pointers.
 */
#include "tests/CFormatTable.h"

#include "platform/String.h"

namespace {

const VUZorodir::StockAttr* Record(const ZiStockAttr* attr) {
    return reinterpret_cast<const VUZorodir::StockAttr*>(attr);
}

// Passing the length keeps zero bytes inside the text, and returning ZiText_Set's status lets
// ZI_E_NOMEMORY reach the caller.
int Written(ZiText* text, const CString& made) {
    return ZiText_Set(text, made.GetString(), static_cast<size_t>(made.GetLength()));
}

} // namespace

CFormatTable::CFormatTable(zimem::CMemFormatHelper& helper)
    : m_helper(helper), m_table(), m_failing(kNone), m_nFailures(0) {
    // The callbacks get this address back, so the table must not be used once this object is gone.
    m_table.context = this;
    m_table.FormatPrice = &FormatPrice;
    m_table.FormatVolume = &FormatVolume;
    m_table.FindSpread = &FindSpread;
    m_table.GetPriceDiffString = &GetPriceDiffString;
}

// A function left out is a null entry, whereas a failing one is still called and counted; kNone
// changes nothing.
void CFormatTable::Leave(Function function) {
    if (function == kFormatPrice)
        m_table.FormatPrice = nullptr;
    else if (function == kFormatVolume)
        m_table.FormatVolume = nullptr;
    else if (function == kFindSpread)
        m_table.FindSpread = nullptr;
    else if (function == kGetPriceDiffString)
        m_table.GetPriceDiffString = nullptr;
}

// Counts as it tests, so each callback asks once: with kFindSpread failing, two FindSpread calls
// and one FormatPrice add 2.
bool CFormatTable::Failing(Function function) {
    if (function != m_failing)
        return false;
    ++m_nFailures;
    return true;
}

int ZIDADAZARU2_CDECL CFormatTable::FormatPrice(void* context, int value, int radix, int decimals,
                                                int spread, ZiText* text) {
    CFormatTable& table = Of(context);
    if (table.Failing(kFormatPrice))
        return -1; // could not: any status but 0 and ZI_E_NOMEMORY
    return Written(text, table.m_helper.FormatPrice(value, radix, decimals, spread));
}

int ZIDADAZARU2_CDECL CFormatTable::FormatVolume(void* context, double value, int format1,
                                                 int format2, ZiText* text) {
    CFormatTable& table = Of(context);
    if (table.Failing(kFormatVolume))
        return -1; // could not: any status but 0 and ZI_E_NOMEMORY
    return Written(text, table.m_helper.FormatVolume(value, format1, format2));
}

int ZIDADAZARU2_CDECL CFormatTable::FindSpread(void* context, const ZiStockAttr* attr, int price,
                                               int* spread, int* result) {
    CFormatTable& table = Of(context);
    if (table.Failing(kFindSpread))
        return -1; // could not: any status but 0 and ZI_E_NOMEMORY
    *result = table.m_helper.FindSpread(Record(attr), price, spread);
    // The status only says the call ran; the helper's answer is in *result.
    return 0;
}

int ZIDADAZARU2_CDECL CFormatTable::GetPriceDiffString(void* context, const ZiStockAttr* attr,
                                                       int value1, int value2, ZiText* text) {
    CFormatTable& table = Of(context);
    // Returning before Written leaves the caller's text untouched.
    if (table.Failing(kGetPriceDiffString))
        return -1; // could not: any status but 0 and ZI_E_NOMEMORY
    return Written(text, table.m_helper.GetPriceDiffString(Record(attr), value1, value2));
}
