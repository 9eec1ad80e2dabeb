// Every notification a host passes to a stock key, each with the service operation it makes on
// the stock key's objects, for the tests that call the pool from inside one (a callback on that
// operation). The tick notifications read `records`, two records of tick ids 1 and 2.
#pragma once

#include <functional>
#include <vector>

#include "memservice/MemOp.h"
#include "service/ServiceTypes.h"
#include "stockkey/StockKey2.h"

struct StockKeyNotification {
    const char* name;
    zimem::Op op;
    std::function<void(CStockKey2&)> call;
};

inline std::vector<StockKeyNotification>
StockKeyNotifications(VUZorodir::RTDataArgs (&records)[2]) {
    using zimem::Op;
    return {
        {"OnSymbolTickNotify", Op::Update,
         [&records](CStockKey2& k) {
             std::vector<VUZorodir::RTDataArgs*> applied;
             k.OnSymbolTickNotify(records, 2, applied);
         }},
        {"OnSymbolTickListNotify", Op::Update,
         [&records](CStockKey2& k) {
             std::vector<VUZorodir::RTDataArgs*> applied;
             k.OnSymbolTickListNotify(&records[1], applied);
         }},
        {"OnSymbolQuoteNotify", Op::Update, [](CStockKey2& k) { k.OnSymbolQuoteNotify(); }},
        {"OnSymbolSunriseNotify", Op::OnSunrise, [](CStockKey2& k) { k.OnSymbolSunriseNotify(); }},
        {"OnHistDataChangeNotify", Op::UpdateHist,
         [](CStockKey2& k) {
             int index1 = 0, index2 = 0;
             k.OnHistDataChangeNotify(5, 1, 2, 3, 4, 5, 6, index1, index2);
         }},
        {"OnMinDataNotify", Op::OnMinData, [](CStockKey2& k) { k.OnMinDataNotify(); }},
    };
}
