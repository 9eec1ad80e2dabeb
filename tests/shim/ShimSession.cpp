// The host's session built against the shim, as a host built with another compiler builds it:
// with its own CString (HostText) and its own format helper. The classes are in a namespace of
// their own, since the library's classes of the same names are in the same program.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/shim/HostText.h"
#include "tests/shim/ShimFailure.h"

// The shim first: the library's headers after it take the host's CString.
#define ZIDADAZARU2_SHIM_FAIL(status)                                                              \
    throw shimtest::ShimFailure {                                                                  \
        status                                                                                     \
    }
#define ZIDADAZARU2_SHIM_NAMESPACE shimside
#include "ziDadazAru2Shim.h"

#include "memservice/MemMessages.h"
#include "proxy/ProxyRecord.h"
#include "tests/shim/MemFormatBridge.h"
#include "tests/shim/Sessions.h"

namespace {

CString HostText(const std::string& text) {
    return CString(text.data(), static_cast<int>(text.size()));
}

// The host's format helper, in the host's CString; it writes what the service's own helper
// writes, so that both builds of the session show the same texts.
class CHostFormatHelper : public VUZorodir::IFormatHelper {
public:
    explicit CHostFormatHelper(bool throwing = false) : m_bThrowing(throwing) {}
    CString FormatPrice(std::int32_t value, std::int32_t radix, std::int32_t decimals,
                        std::int32_t spread) override {
        if (m_bThrowing)
            throw std::bad_alloc();
        return HostText(shimtest::MemFormatPrice(value, radix, decimals, spread));
    }
    CString FormatVolume(double value, std::int32_t format1, std::int32_t format2) override {
        return HostText(shimtest::MemFormatVolume(value, format1, format2));
    }
    std::int32_t FindSpread(const VUZorodir::StockAttr* attr, std::int32_t price,
                            std::int32_t* spread) override {
        return shimtest::MemFindSpread(attr, price, spread);
    }
    CString GetPriceDiffString(const VUZorodir::StockAttr* attr, std::int32_t value1,
                               std::int32_t value2) override {
        return HostText(shimtest::MemPriceDiffString(attr, value1, value2));
    }

private:
    bool m_bThrowing;
};

} // namespace

namespace shimside {

#include "tests/shim/HostSession.inc"

// The README's host example, word for word but for the include line.
struct Shown {
    CString price, tick;
};

Shown ShowSymbol(VUZorodir::IVUZorodir* service, VUZorodir::IFormatHelper* format) {
    CStockkeyPoolMgr2 pool(64); // keep up to 64 unused stock keys for reuse
    pool.Init(service);         // the service must outlive the pool and its stock keys

    if (!pool.AddPoolStockKey("2330", false, false)) // a window opens: one use
        return Shown();
    CStockKey2* key = pool.GetPoolStockKey("2330"); // never delete it
    key->RefTickID(1);                              // subscribe tick series 1

    Shown shown;
    shown.price = key->GetPriceFieldString(format, 1); // "--" for no price, "" for no quote
    // The host passes the service's notifications on, here one record of tick series 1:
    VUZorodir::RTDataArgs record = {1, 59900, 12};
    std::vector<VUZorodir::RTDataArgs*> applied;
    key->OnSymbolTickNotify(&record, 1, applied);
    shown.tick = key->GetTickPriceFieldString(format, 1, 0, 0, 0, 0);

    key->UnrefTickID(1);          // the window closes
    pool.DelPoolStockKey("2330"); // use given back; the stock key goes to the store
    return shown;
}

} // namespace shimside

namespace shimtest {

std::vector<std::string> RunThroughShim(zimem::CMemService& service, bool callBacks) {
    CHostFormatHelper format;
    return shimside::RunHostSession(service, &format, callBacks);
}

std::vector<std::string> ShowSymbolThroughShim(zimem::CMemService& service) {
    CHostFormatHelper format;
    const shimside::Shown shown = shimside::ShowSymbol(&service, &format);
    return {shimside::Text(shown.price), shimside::Text(shown.tick)};
}

std::string PriceTextWithThrowingHelper(zimem::CMemService& service, const char* symbol) {
    CHostFormatHelper format(true);
    shimside::CStockkeyPoolMgr2 pool(0);
    pool.Init(&service);
    pool.AddPoolStockKey(symbol, false, false);
    return shimside::Text(pool.GetPoolStockKey(symbol)->GetPriceFieldString(&format, 1));
}

} // namespace shimtest
