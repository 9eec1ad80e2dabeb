/*
 * Names the operations that the simulator counts and adds up their calls. SimOpName turns a SimOp
 * into the text that the report prints as a row label and uses as a JSON key, while COpCounts
 * holds the numbers of calls and of empty results, of which Total reads only the calls. The names
 * must stay distinct: the report's JSON stores each operation under its name, so a second one with
 * the same name would replace the first.
 */
#include "sim/OpCounts.h"

namespace zisim {

const char* SimOpName(SimOp op) {
    switch (op) {
    case SimOp::AddPoolStockKey:
        return "AddPoolStockKey";
    case SimOp::GetPoolStockKey:
        return "GetPoolStockKey";
    case SimOp::DelPoolStockKey:
        return "DelPoolStockKey";
    case SimOp::ReclaimPoolStockKey:
        return "ReclaimPoolStockKey";
    case SimOp::Search:
        return "Search";
    case SimOp::UseCount:
        return "UseCount";
    case SimOp::AddQuoteListWithData:
        return "AddQuoteListWithData";
    case SimOp::UpdateQuoteListWithData:
        return "UpdateQuoteListWithData";
    case SimOp::RemoveQuoteListWithData:
        return "RemoveQuoteListWithData";
    // The two messages of DoZQSDataNotify are counted apart, and the number in brackets keeps
    // their names distinct.
    case SimOp::DoZQSDataNotify1:
        return "DoZQSDataNotify(1)";
    case SimOp::DoZQSDataNotify2:
        return "DoZQSDataNotify(2)";
    case SimOp::RefTickID:
        return "RefTickID";
    case SimOp::UnrefTickID:
        return "UnrefTickID";
    case SimOp::AddRefKData:
        return "AddRefKData";
    case SimOp::RemoveRefKData:
        return "RemoveRefKData";
    case SimOp::GetKData:
        return "GetKData";
    case SimOp::GetField:
        return "GetField";
    case SimOp::GetPriceField:
        return "GetPriceField";
    case SimOp::GetFieldString:
        return "GetFieldString";
    case SimOp::GetPriceFieldString:
        return "GetPriceFieldString";
    case SimOp::GetVolumeFieldString:
        return "GetVolumeFieldString";
    case SimOp::GetPriceDiffString:
        return "GetPriceDiffString";
    case SimOp::GetDecimalPoint:
        return "GetDecimalPoint";
    case SimOp::GetTickField:
        return "GetTickField";
    case SimOp::GetTickPriceField:
        return "GetTickPriceField";
    case SimOp::GetTickSize:
        return "GetTickSize";
    case SimOp::GetTickFieldString:
        return "GetTickFieldString";
    case SimOp::GetTickPriceFieldString:
        return "GetTickPriceFieldString";
    case SimOp::GetTickVolumeFieldString:
        return "GetTickVolumeFieldString";
    case SimOp::OnSymbolTickNotify:
        return "OnSymbolTickNotify";
    case SimOp::OnSymbolTickListNotify:
        return "OnSymbolTickListNotify";
    case SimOp::OnSymbolQuoteNotify:
        return "OnSymbolQuoteNotify";
    case SimOp::OnMinDataNotify:
        return "OnMinDataNotify";
    case SimOp::OnHistDataChangeNotify:
        return "OnHistDataChangeNotify";
    case SimOp::OnSymbolSunriseNotify:
        return "OnSymbolSunriseNotify";
    // Count names no operation. Listing it lets the switch do without a default, so that compilers
    // can warn when a new SimOp has no case.
    case SimOp::Count:
        break;
    }
    return "?";
}

// The empty brackets set both arrays to zero; the counters must not start from indeterminate
// values.
COpCounts::COpCounts() : m_aCalls(), m_aEmpty() {}

long COpCounts::Total() const {
    long total = 0;
    for (long calls : m_aCalls)
        total += calls;
    return total;
}

} // namespace zisim
