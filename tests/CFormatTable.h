// CFormatTable: the in-memory service's format helper as the C interface's table, for the C
// interface's suites. Each function calls the helper (which logs into the service's call
// log, so that a C call's log shows its helper calls as the member's does) and writes its text
// with ZiText_Set. Fail() makes one function report failure from then on; Leave() takes one
// out of the table. Owns the table; the helper is the test's.
#pragma once

#include "memservice/MemFormatHelper.h"
#include "ziDadazAru2C.h"

class CFormatTable {
public:
    enum Function { kNone, kFormatPrice, kFormatVolume, kFindSpread, kGetPriceDiffString };

    explicit CFormatTable(zimem::CMemFormatHelper& helper);
    CFormatTable(const CFormatTable&) = delete;
    CFormatTable& operator=(const CFormatTable&) = delete;

    const ZiFormatHelper* Table() const { return &m_table; }
    // `function` reports failure on every call from now on (kNone: none does).
    void Fail(Function function) { m_failing = function; }
    // `function` is null in the table from now on.
    void Leave(Function function);
    // The calls that reported failure so far.
    int Failures() const { return m_nFailures; }

private:
    static CFormatTable& Of(void* context) { return *static_cast<CFormatTable*>(context); }
    bool Failing(Function function);

    static int ZIDADAZARU2_CDECL FormatPrice(void* context, int value, int radix, int decimals,
                                             int spread, ZiText* text);
    static int ZIDADAZARU2_CDECL FormatVolume(void* context, double value, int format1, int format2,
                                              ZiText* text);
    static int ZIDADAZARU2_CDECL FindSpread(void* context, const ZiStockAttr* attr, int price,
                                            int* spread, int* result);
    static int ZIDADAZARU2_CDECL GetPriceDiffString(void* context, const ZiStockAttr* attr,
                                                    int value1, int value2, ZiText* text);

    zimem::CMemFormatHelper& m_helper;
    ZiFormatHelper m_table;
    Function m_failing;
    int m_nFailures;
};
