// COpCounts: how often the simulated host called each library operation, and how many of
// those calls came back empty-handed (false, null, or a missing value such as "--"). Owns
// only its counters; Count changes them.
#pragma once

namespace zisim {

enum class SimOp {
    // The pool
    AddPoolStockKey,
    GetPoolStockKey,
    DelPoolStockKey,
    ReclaimPoolStockKey,
    Search,
    UseCount,
    AddQuoteListWithData,
    UpdateQuoteListWithData,
    RemoveQuoteListWithData,
    DoZQSDataNotify1,
    DoZQSDataNotify2,
    // Subscriptions
    RefTickID,
    UnrefTickID,
    AddRefKData,
    RemoveRefKData,
    GetKData,
    // Reads of a repaint
    GetField,
    GetPriceField,
    GetFieldString,
    GetPriceFieldString,
    GetVolumeFieldString,
    GetPriceDiffString,
    GetDecimalPoint,
    GetTickField,
    GetTickPriceField,
    GetTickSize,
    GetTickFieldString,
    GetTickPriceFieldString,
    GetTickVolumeFieldString,
    // Notifications
    OnSymbolTickNotify,
    OnSymbolTickListNotify,
    OnSymbolQuoteNotify,
    OnMinDataNotify,
    OnHistDataChangeNotify,
    OnSymbolSunriseNotify,
    Count
};

constexpr int kSimOpCount = static_cast<int>(SimOp::Count);

const char* SimOpName(SimOp op);

class COpCounts {
public:
    COpCounts();

    // One call; `answered` false when it gave false, null or a missing value.
    void Count(SimOp op, bool answered = true) {
        ++m_aCalls[static_cast<int>(op)];
        if (!answered)
            ++m_aEmpty[static_cast<int>(op)];
    }
    long Calls(SimOp op) const { return m_aCalls[static_cast<int>(op)]; }
    long Empty(SimOp op) const { return m_aEmpty[static_cast<int>(op)]; }
    long Total() const;

private:
    long m_aCalls[kSimOpCount];
    long m_aEmpty[kSimOpCount];
};

} // namespace zisim
