/*
 * Gives each simulated operation a printable name and keeps the call counters that go with it.
 * Both the name table and the counter arrays are indexed by the numeric value of SimOp, so the
 * enumerators' order ties them together.
 */
#include "sim/session/OpCounts.h"

namespace zisim {

const char* SimOpName(SimOp op) {
    // The names must stand in the order of the enumerators: "DoZQSDataNotify(1)" is at index 9
    // because DoZQSDataNotify1 has the value 9. A new enumerator needs its name at the same place.
    static const char* const kNames[] = {"AddPoolStockKey",
                                         "GetPoolStockKey",
                                         "DelPoolStockKey",
                                         "ReclaimPoolStockKey",
                                         "Search",
                                         "UseCount",
                                         "AddQuoteListWithData",
                                         "UpdateQuoteListWithData",
                                         "RemoveQuoteListWithData",
                                         "DoZQSDataNotify(1)",
                                         "DoZQSDataNotify(2)",
                                         "RefTickID",
                                         "UnrefTickID",
                                         "AddRefKData",
                                         "RemoveRefKData",
                                         "GetKData",
                                         "GetField",
                                         "GetPriceField",
                                         "GetFieldString",
                                         "GetPriceFieldString",
                                         "GetVolumeFieldString",
                                         "GetPriceDiffString",
                                         "GetDecimalPoint",
                                         "GetTickField",
                                         "GetTickPriceField",
                                         "GetTickSize",
                                         "GetTickFieldString",
                                         "GetTickPriceFieldString",
                                         "GetTickVolumeFieldString",
                                         "OnSymbolTickNotify",
                                         "OnSymbolTickListNotify",
                                         "OnSymbolQuoteNotify",
                                         "OnMinDataNotify",
                                         "OnHistDataChangeNotify",
                                         "OnSymbolSunriseNotify"};
    // This compares only the number of names; two swapped names would still compile.
    static_assert(sizeof kNames / sizeof kNames[0] == kSimOpCount, "a name for every operation");
    const int index = static_cast<int>(op);
    // A value outside the table, SimOp::Count included, gives "?" instead of a read past the end.
    return index >= 0 && index < kSimOpCount ? kNames[index] : "?";
}

// The empty parentheses set every counter to zero; without them the arrays would start with
// indeterminate values.
COpCounts::COpCounts() : m_aCalls(), m_aEmpty() {}

// Calls that came back empty are already among m_aCalls, so adding m_aEmpty would count them
// twice.
long COpCounts::Total() const {
    long total = 0;
    for (long calls : m_aCalls)
        total += calls;
    return total;
}

} // namespace zisim
