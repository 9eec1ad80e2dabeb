#include <cstring>
#include <vector>

#include <ziDadazAru2.h>

#include "bench/shimcost/ShimCost.h"

namespace {

// A format helper that gives a fixed text, so that what is counted is the library's part.
class CFixedFormat : public VUZorodir::IFormatHelper {
public:
    CString FormatPrice(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
        return CString("1234.56");
    }
    CString FormatVolume(double, std::int32_t, std::int32_t) override { return CString("0"); }
    std::int32_t FindSpread(const VUZorodir::StockAttr*, std::int32_t,
                            std::int32_t* spread) override {
        *spread = 1;
        return 1;
    }
    CString GetPriceDiffString(const VUZorodir::StockAttr*, std::int32_t, std::int32_t) override {
        return CString("0");
    }
};

} // namespace

namespace shimcost {

bool RunThroughClasses(zimem::CMemService& service, const char* call, long count) {
    CStockkeyPoolMgr2 pool(0);
    pool.Init(&service);
    pool.AddPoolStockKey("2330", false, false);
    CStockKey2* key = pool.GetPoolStockKey("2330");
    key->RefTickID(1);
    CFixedFormat format;
    VUZorodir::RTDataArgs record = {1, 59900, 1};
    std::vector<VUZorodir::RTDataArgs*> applied;
    const CString symbol("2330");
    long sum = 0;
    for (long i = 0; i < count; ++i) {
        if (std::strcmp(call, "field") == 0) {
            sum += key->GetField(1);
        } else if (std::strcmp(call, "price") == 0) {
            sum += key->GetPriceFieldString(&format, 1).GetLength();
        } else if (std::strcmp(call, "lookup") == 0) {
            sum += pool.GetPoolStockKey(symbol) == key;
        } else if (std::strcmp(call, "tick") == 0) {
            applied.clear();
            sum += key->OnSymbolTickNotify(&record, 1, applied);
        } else {
            return false;
        }
    }
    key->UnrefTickID(1);
    return sum != 0 || count == 0;
}

} // namespace shimcost
