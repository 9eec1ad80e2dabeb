// The smoke host: the library's version through its first C exports, and a pool round trip
// through the C interface over the host's own service, whose every reference must be given
// back by the end. Built as an MSVC-ABI program and as a MinGW one, which must print the same
// lines.
#include "HostCheck.h"
#include "HostService.h"

#include "platform/Version.h"
#include "stockkey/MissingValues.h"
#include "ziDadazAru2C.h"

namespace {

CChecks checks;

// A dynamic initializer (the volatile keeps the compiler from making it a constant): the
// MSVC-ABI build's own entry must run it before HostMain.
int Started() {
    volatile int seven = 7;
    return seven;
}
const int started = Started();

// A static object with a destructor, which the entry runs after HostMain through atexit: its
// line is the last of both builds' output.
struct CAtExit {
    ~CAtExit() { HostPrintf("static destructors ran\n"); }
} atExit;

// The host's format helper as the C interface takes it.
// The host's list of applied records: room for three, as the notification below has.
struct CAppliedRecords {
    ZiRTDataArgs* records[3] = {};
    int count = 0;

    static int ZIDADAZARU2_CDECL Append(void* context, ZiRTDataArgs* record) {
        CAppliedRecords& list = *static_cast<CAppliedRecords*>(context);
        if (list.count == 3)
            return ZI_E_NOMEMORY;
        list.records[list.count++] = record;
        return 0;
    }
    static int ZIDADAZARU2_CDECL IsEmpty(void* context) {
        return static_cast<CAppliedRecords*>(context)->count == 0;
    }
};

struct CHelperCalls {
    int prices;
    int volumes;
    int spreads;
};

// `value` with `decimals` digits after the point, as "12.34".
void PriceText(int value, int decimals, char* text) {
    char digits[16];
    int count = 0;
    unsigned int rest =
        value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0 || count <= decimals);
    if (value < 0)
        *text++ = '-';
    while (count > 0) {
        if (count == decimals)
            *text++ = '.';
        *text++ = digits[--count];
    }
    *text = '\0';
}

int ZIDADAZARU2_CDECL FormatPrice(void* context, int value, int radix, int decimals, int spread,
                                  ZiText* text) {
    ++static_cast<CHelperCalls*>(context)->prices;
    if (radix != 10 || spread != 5)
        return 1;
    char made[24];
    PriceText(value, decimals, made);
    return ZiText_Set(text, made, std::strlen(made));
}

int ZIDADAZARU2_CDECL FormatVolume(void* context, double value, int format1, int format2,
                                   ZiText* text) {
    ++static_cast<CHelperCalls*>(context)->volumes;
    // Whole numbers come through as they went in: the double crossed intact.
    const int whole = static_cast<int>(value);
    if (static_cast<double>(whole) != value)
        return 1;
    char made[24];
    PriceText(whole * 100 + format1 * 10 + format2, 2, made);
    return ZiText_Set(text, made, std::strlen(made));
}

int ZIDADAZARU2_CDECL FindSpread(void* context, const ZiStockAttr*, int, int* spread, int* result) {
    ++static_cast<CHelperCalls*>(context)->spreads;
    *spread = 5;
    *result = 1;
    return 0;
}

int ZIDADAZARU2_CDECL GetPriceDiffString(void*, const ZiStockAttr*, int, int, ZiText*) {
    return 1;
}

ZiService* Wrap(host::CService* service) {
    return reinterpret_cast<ZiService*>(static_cast<VUZorodir::IVUZorodir*>(service));
}

// A ZiText given back at the end of its scope.
class CText {
public:
    CText() { std::memset(&m_text, 0, sizeof m_text); }
    ~CText() { ZiText_Free(&m_text); }
    ZiText* Out() { return &m_text; }
    const char* Data() { return ZI_TEXT_DATA(&m_text); }

private:
    ZiText m_text;
};

void FieldsOf(ZiStockKey* key) {
    int value = 0;
    checks.That(ZiStockKey_GetField(key, 12, &value) == ZI_OK, "GetField");
    checks.Equal(value, host::CService::QuoteField(0, 12), "quote field 12");
    HostPrintf("quote field 12: %d\n", value);

    CText identifier;
    checks.That(ZiStockKey_GetAttrFieldString(key, 1, 0, -1, identifier.Out()) == ZI_OK,
                "GetAttrFieldString");
    checks.Same(identifier.Data(), "2330.TW", "identifier");
    CText cut;
    checks.That(ZiStockKey_GetAttrFieldString(key, 1, 7, -1, cut.Out()) == ZI_OK,
                "GetAttrFieldString, option 7");
    checks.Same(cut.Data(), "2330", "identifier cut before its last '.'");
    HostPrintf("identifier: %s, cut: %s\n", identifier.Data(), cut.Data());

    CHelperCalls calls = {};
    const ZiFormatHelper helper = {&calls, &FormatPrice, &FormatVolume, &FindSpread,
                                   &GetPriceDiffString};
    CText price;
    checks.That(ZiStockKey_GetPriceFieldString(key, &helper, 12, price.Out()) == ZI_OK,
                "GetPriceFieldString");
    char wanted[24];
    PriceText(host::CService::QuoteField(0, 12), 2, wanted);
    checks.Same(price.Data(), wanted, "price text");
    CText volume;
    checks.That(ZiStockKey_GetVolumeFieldString(key, &helper, 20, 3, 4, volume.Out()) == ZI_OK,
                "GetVolumeFieldString");
    PriceText(host::CService::QuoteField(0, 20) * 100 + 34, 2, wanted);
    checks.Same(volume.Data(), wanted, "volume text");
    checks.Equal(calls.spreads, 1, "FindSpread calls");
    checks.Equal(calls.prices, 1, "FormatPrice calls");
    checks.Equal(calls.volumes, 1, "FormatVolume calls");
    HostPrintf("price text: %s, volume text: %s\n", price.Data(), volume.Data());
}

void TicksOf(ZiStockKey* key, host::CService& service) {
    host::CTick& tick = service.Find("2330")->Tick(3);
    int ok = 0;
    checks.That(ZiStockKey_RefTickID(key, 3, &ok) == ZI_OK && ok == 1, "RefTickID(3)");
    checks.Equal(tick.Subscriptions(), 1, "tick 3 subscriptions at the service");
    int value = 0;
    checks.That(ZiStockKey_GetTickField(key, 3, 2, 5, &value) == ZI_OK, "GetTickField");
    checks.Equal(value, host::CTick::Field(3, 2, 5), "tick field (2, 5)");
    int size = 0;
    checks.That(ZiStockKey_GetTickSize(key, 3, &size) == ZI_OK, "GetTickSize");
    checks.Equal(size, tick.GetTickSize(), "tick size");

    // Tick id 1 is not subscribed: its record is skipped, the others applied in order.
    ZiRTDataArgs records[3] = {{3, 11, 12}, {1, 5, 6}, {3, 21, 22}};
    CAppliedRecords applied;
    const ZiAppliedList list = {&applied, &CAppliedRecords::Append, &CAppliedRecords::IsEmpty};
    checks.That(ZiStockKey_OnSymbolTickNotify(key, records, 3, &list, &ok) == ZI_OK && ok == 1,
                "OnSymbolTickNotify");
    const int appliedCount = applied.count;
    checks.Equal(appliedCount, 2, "records applied");
    checks.That(applied.records[0] == &records[0] && applied.records[1] == &records[2],
                "the applied records' addresses");
    checks.Equal(tick.Updates(), 2, "tick 3 updates at the service");
    checks.Equal(tick.Last1() * 100 + tick.Last2(), 2122, "tick 3's last values");
    HostPrintf("tick 3: field %d, size %d, %d records applied, last %d %d\n", value, size,
               appliedCount, tick.Last1(), tick.Last2());

    checks.That(ZiStockKey_UnrefTickID(key, 3, &ok) == ZI_OK && ok == 1, "UnrefTickID(3)");
    checks.Equal(tick.Subscriptions(), 0, "tick 3 subscriptions after UnrefTickID");
}

void PoolRoundTrip() {
    host::CService service;
    {
        ZiPoolStorage storage;
        ZiPool* pool = nullptr;
        if (!checks.That(ZiPool_Construct(&storage, 4, &pool) == ZI_OK, "ZiPool_Construct"))
            return;
        checks.That(pool == reinterpret_cast<ZiPool*>(&storage), "the pool in the host's storage");
        int ok = 0;
        checks.That(ZiPool_Init(pool, Wrap(&service), &ok) == ZI_OK && ok == 1, "Init");
        for (int use = 0; use < 2; ++use) {
            checks.That(ZiPool_AddPoolStockKey(pool, "2330", 4, 0, 0, &ok) == ZI_OK && ok == 1,
                        "AddPoolStockKey(2330)");
        }
        checks.Equal(service.Books().keysGiven, 1, "keys bound for two uses of one symbol");
        ZiStockKey* key = nullptr;
        checks.That(ZiPool_GetPoolStockKey(pool, "2330", 4, &key) == ZI_OK && key,
                    "GetPoolStockKey(2330)");
        int uses = 0;
        checks.That(ZiPool_UseCount(pool, key, &uses) == ZI_OK, "UseCount");
        checks.Equal(uses, 2, "uses of 2330");
        HostPrintf("2330: %d uses, %d key bound\n", uses, service.Books().keysGiven);
        if (key) {
            FieldsOf(key);
            TicksOf(key, service);
        }

        // A symbol the service does not know: registered, with an unbound stock key.
        ZiStockKey* unknown = nullptr;
        checks.That(ZiPool_AddPoolStockKey(pool, "9999", 4, 0, 0, &ok) == ZI_OK && ok == 1,
                    "AddPoolStockKey(9999)");
        checks.That(ZiPool_GetPoolStockKey(pool, "9999", 4, &unknown) == ZI_OK && unknown,
                    "GetPoolStockKey(9999)");
        const ZiStockAttr* attr = nullptr;
        int value = 0;
        if (unknown) {
            checks.That(ZiStockKey_GetAttr(unknown, &attr) == ZI_OK && !attr,
                        "no attribute record for 9999");
            checks.That(ZiStockKey_GetField(unknown, 12, &value) == ZI_OK, "GetField(9999)");
            checks.Equal(value, ziDadazAru2::kMissingValue, "9999's field");
        }
        HostPrintf("9999: field %d\n", value);

        for (int use = 0; use < 2; ++use)
            checks.That(ZiPool_DelPoolStockKey(pool, "2330", 4, &ok) == ZI_OK && ok == 1,
                        "DelPoolStockKey(2330)");
        key = nullptr;
        checks.That(ZiPool_GetPoolStockKey(pool, "2330", 4, &key) == ZI_OK && !key,
                    "2330 gone from the registry");
        ZiPool_Destruct(pool);
    }
    checks.Equal(service.Books().outstanding, 0, "service references outstanding");
    checks.Equal(service.Books().faults, 0, "service faults");
    checks.Equal(service.Subscriptions(), 0, "tick subscriptions left");
    HostPrintf("after the pool: %d references outstanding, %d faults\n",
               service.Books().outstanding, service.Books().faults);
}

} // namespace

int HostMain() {
    checks.Equal(started, 7, "the dynamic initializer");
    checks.Equal(ZiDadazAru2GetVersion(), ZIDADAZARU2_VERSION, "ZiDadazAru2GetVersion");
    checks.Same(ZiDadazAru2GetVersionString(), ZIDADAZARU2_VERSION_STRING,
                "ZiDadazAru2GetVersionString");
    HostPrintf("library %s (%d)\n", ZiDadazAru2GetVersionString(), ZiDadazAru2GetVersion());
    const int version = ZiC_InterfaceVersion();
    checks.That(version >= ZIDADAZARU2_C_INTERFACE_VERSION, "ZiC_InterfaceVersion");
    HostPrintf("C interface %d\n", version);
    PoolRoundTrip();
    HostPrintf("%s\n", checks.Status() == 0 ? "PASS" : "FAIL");
    return checks.Status();
}
