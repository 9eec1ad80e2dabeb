// CStockkeyPoolMgr2: the service-wide messages that renew stock keys.
#include <cstdint>
#include <cstring>

#include "platform/internal/CallGuard.h"
#include "pool/StockkeyPoolMgr2.h"
#include "pool/internal/PoolBooks.h"
#include "pool/internal/StockKeyProxy.h"
#include "stockkey/StockKey2.h"

using VUZorodir::kListedMaxRecords;
using VUZorodir::kListedRecordWidth;
using VUZorodir::kRenewByAttribute;
using VUZorodir::kRenewListed;
using VUZorodir::ListedRecordOffset;

LONG CStockkeyPoolMgr2::DoZQSDataNotify(UINT message, LONG_PTR data) {
    if ((message != kRenewByAttribute && message != kRenewListed) || data == 0)
        return 0;
    // While it walks, nothing called back from the service can change the registry; the
    // renewals it makes itself change a stock key, never an entry.
    CPoolBooks& books = CPoolBooks::Of(*this);
    CCallGuard call(books.CallsUnderWay(), this, __func__);
    if (call.Refused())
        return 0;
    // The payload is unaligned little-endian bytes: read it byte-wise.
    const unsigned char* payload = reinterpret_cast<const unsigned char*>(data);
    if (message == kRenewByAttribute) {
        std::int16_t value;
        std::memcpy(&value, payload, sizeof value);
        books.registry.Walk([&](const CStockKeyProxy& entry) {
            const boost::shared_ptr<CStockKey2> stockKey = entry.GetStockKeyPtr();
            if (stockKey->GetAttrField(112) == value)
                call.Nested([&] { return RenewPoolStockKey(entry.GetSymbol()); });
            return false;
        });
        return 1;
    }
    std::int32_t count;
    std::memcpy(&count, payload, sizeof count);
    if (count < 1 || count > kListedMaxRecords)
        return 0;
    for (int i = 0; i < count; ++i) {
        char text[kListedRecordWidth + 1] = {};
        std::memcpy(text, payload + ListedRecordOffset(static_cast<std::size_t>(i)),
                    kListedRecordWidth);
        CString symbolId(text);
        symbolId.TrimRight();
        if (books.registry.Find(symbolId))
            call.Nested([&] { return RenewPoolStockKey(symbolId); });
    }
    return 1;
}
