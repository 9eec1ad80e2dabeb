// CKeyCalls: every call the front end makes on one of the library's stock keys (the
// subscriptions, the notifications and the reads of a repaint), each counted as it answers.
// Borrows the counters and the format helper.
#pragma once

#include <vector>

#include "service/Interfaces.h"
#include "sim/session/OpCounts.h"
#include "sim/session/Window.h"
#include "stockkey/StockKey2.h"

namespace zisim {

struct HistChange;

class CKeyCalls {
public:
    CKeyCalls(COpCounts& counts, VUZorodir::IFormatHelper& format);

    void Subscribe(CStockKey2& stockKey, Window& window);
    void Unsubscribe(CStockKey2& stockKey, const Window& window);
    // In line, so that a tick notification reaches the stock key in as many calls as the
    // session benchmark's lean host reaches its own key.
    void Notify(CStockKey2& stockKey, VUZorodir::RTDataArgs* records, int count, bool oneByOne,
                std::vector<VUZorodir::RTDataArgs*>& applied) {
        if (!oneByOne) {
            m_counts.Count(SimOp::OnSymbolTickNotify,
                           stockKey.OnSymbolTickNotify(records, count, applied));
            return;
        }
        for (int i = 0; i < count; ++i)
            m_counts.Count(SimOp::OnSymbolTickListNotify,
                           stockKey.OnSymbolTickListNotify(records + i, applied));
        m_counts.Count(SimOp::OnSymbolQuoteNotify, stockKey.OnSymbolQuoteNotify());
    }
    void QuoteNotify(CStockKey2& stockKey);
    void MinuteData(CStockKey2& stockKey);
    void Sunrise(CStockKey2& stockKey);
    bool HistoryChange(CStockKey2& stockKey, const HistChange& change, int& bar, int& last);
    void ReadQuote(CStockKey2& stockKey);
    void ReadTicks(CStockKey2& stockKey);
    void ReadChart(CStockKey2& stockKey, int freq);
    void ReadRow(CStockKey2& stockKey);

private:
    void Read(const CString& text, SimOp op);

    COpCounts& m_counts;
    VUZorodir::IFormatHelper& m_format;
};

} // namespace zisim
