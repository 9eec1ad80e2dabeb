// Attribute records of any content, their texts unterminated as often as not, read through
// the stock key's attribute getters and the pool's lookups by attribute text. The record is
// a block of exactly its own size, so that reading past a field's end into the next field
// is caught by comparing with a reader that stays within widths, and past the record's end
// by AddressSanitizer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/FuzzInput.h"
#include "memservice/MemFormatHelper.h"
#include "pool/StockkeyPoolMgr2.h"
#include "stockkey/StockKey2.h"
#include "tests/PoolInspector.h"
#include "tests/soak/PlainText.h"

namespace {

using plaintext::TrimRight;
using plaintext::WithinWidth;
using VUZorodir::StockAttr;

// Ends the process on a broken expectation, so that the fuzzer reports the input as a crash and
// keeps it.
void Expect(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "attributes: %s\n", what);
        std::abort();
    }
}

// One quote whose every field has the same value.
class FuzzQuote : public VUZorodir::ISymbolQuote {
public:
    explicit FuzzQuote(std::int32_t value) : m_nValue(value) {}
    // Only the count drops: the quote lives on the target's stack, so it must never delete itself.
    void Release() override { --m_nRefs; }
    std::int32_t Update(std::int32_t) override { return 1; }
    std::int32_t GetField(std::int32_t) override { return m_nValue; }
    int m_nRefs = 0;

private:
    std::int32_t m_nValue;
};

// A key over the fuzzed record; it counts its own references and its quote's.
class FuzzKey : public VUZorodir::IStockKey {
public:
    FuzzKey(const StockAttr* attr, FuzzQuote& quote) : m_pAttr(attr), m_quote(quote) {}
    void Release() override { --m_nRefs; }
    const StockAttr* GetAttr(std::int32_t) override { return m_pAttr; }
    std::int32_t RequestQuote() override { return 1; }
    std::int32_t AddTickRef(std::int32_t) override { return 0; }
    std::int32_t RemoveTickRef(std::int32_t) override { return 0; }
    std::int32_t AddKDataRef(std::int32_t, std::int32_t) override { return 0; }
    std::int32_t RemoveKDataRef(std::int32_t, std::int32_t) override { return 0; }
    std::int32_t IsMyID(const char*) override { return 0; }
    VUZorodir::ISymbolQuote* GetQuote() override {
        // Each quote handed out is one reference for the caller to release; GetStockKey counts the
        // key the same way.
        ++m_quote.m_nRefs;
        return &m_quote;
    }
    VUZorodir::ISymbolTick* GetTick(std::int32_t) override { return nullptr; }
    VUZorodir::ISymbolInstantKData* GetKData(std::int32_t, std::int32_t) override {
        return nullptr;
    }
    std::int32_t GetDBLotSize(VUZorodir::FREQ_TYPE) override { return 1; }
    int m_nRefs = 0;

private:
    const StockAttr* m_pAttr;
    FuzzQuote& m_quote;
};

class FuzzService : public VUZorodir::IVUZorodir {
public:
    explicit FuzzService(FuzzKey& key) : m_key(key) {}
    // The name is ignored: "X" and any identifier bind to the one key.
    VUZorodir::IStockKey* GetStockKey(const char*) override {
        ++m_key.m_nRefs;
        return &m_key;
    }

private:
    FuzzKey& m_key;
};

// Compares by length, not up to a terminator, so a stray null byte inside the text counts as a
// difference.
bool Same(const CString& text, const std::string& expected) {
    return std::string(text.GetString(), static_cast<std::size_t>(text.GetLength())) == expected;
}

} // namespace

// The input's order is fixed: the record's bytes, the quote value, then the arguments of the
// calls. Moving a read changes what a saved input means.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    std::unique_ptr<StockAttr> attr(new StockAttr);
    unsigned char* raw = reinterpret_cast<unsigned char*>(attr.get());
    for (std::size_t i = 0; i < sizeof(StockAttr); ++i)
        raw[i] = input.Byte();
    const std::int32_t quoteValue = input.Int();
    const std::string id = WithinWidth(attr->szSymbolID, sizeof attr->szSymbolID);
    const std::string text2 = TrimRight(WithinWidth(attr->szText2, sizeof attr->szText2));
    // The last point counts: "AB.C.TW" gives "AB.C", and a text without a point stays whole.
    // Trimming comes after the cut, as blanks before the point become trailing ones only then.
    const std::size_t point = id.rfind('.');
    const std::string shortId = TrimRight(point == std::string::npos ? id : id.substr(0, point));

    // Declared in the order they refer to each other and outside both blocks, so they outlive the
    // stock key and the pool that hold references to them.
    FuzzQuote quote(quoteValue);
    FuzzKey key(attr.get(), quote);
    FuzzService service(key);
    zimem::CMemFormatHelper format;
    {
        CStockKey2 stockKey;
        Expect(stockKey.Create(&service, "X", false), "Create");
        Expect(Same(stockKey.GetAttrFieldString(1, 8, -1), TrimRight(id)), "the identifier");
        Expect(Same(stockKey.GetAttrFieldString(1, 7, -1), shortId), "the short identifier");
        Expect(Same(stockKey.GetAttrFieldString(2, -1, -1), text2), "the second text");
        const int kind = input.Int();
        const int option = input.Int();
        // Kind 1 heeds the option: 7 gives the short identifier, any other the full one. Kinds
        // other than 1 and 2 give "UnDefine", and the third argument must change nothing.
        const std::string expected = kind == 1   ? (option == 7 ? shortId : TrimRight(id))
                                     : kind == 2 ? text2
                                                 : std::string("UnDefine");
        Expect(Same(stockKey.GetAttrFieldString(kind, option, input.Int()), expected),
               "any kind and option");
        Expect(stockKey.GetAttrField(110) == attr->nAttr110, "field 110");
        Expect(stockKey.GetAttrField(111) == attr->nAttr111, "field 111");
        Expect(stockKey.GetAttrField(112) == attr->nAttr112, "field 112");
        Expect(stockKey.GetDecimalPoint() == attr->nDecimal, "decimal places");
        Expect(stockKey.IsTFXStockM() == (attr->nAttr110 == 6 && attr->nAttr111 == 1),
               "IsTFXStockM");
        int spread = 0;
        // No result is checked here: the calls have only to get through any decimal places, value
        // and spread.
        stockKey.FindSpread(&format, input.Int(), &spread);
        stockKey.GetPriceDiffString(&format, input.Int(), input.Int());
        stockKey.UpdateQuote();
        const CString price = stockKey.GetPriceFieldString(&format, 1);
        Expect(quoteValue > 0 || Same(price, "--"), "a price of 0 or less");
        stockKey.GetVolumeFieldString(&format, 1, 0, 0);
        stockKey.GetFieldString(&format, 1, 0, 0);
    }
    {
        // The pool finds the stock key by these texts.
        CStockkeyPoolMgr2 pool(1);
        pool.Init(&service);
        Expect(pool.AddPoolStockKey("X", false, false), "AddPoolStockKey");
        CStockKey2* stockKey = pool.GetPoolStockKey("X");
        Expect(pool.Search(text2.c_str()) == stockKey, "Search by the second text");
        // The count is expected to go by the short identifier, while the entry is filed under "X":
        // "X.TW" gives 1, "Y.TW" gives 0.
        Expect(pool.UseCount(stockKey) == (shortId == "X" ? 1 : 0), "UseCount");
        // The message carries the record's own field 112, so the entry matches and is renewed; its
        // stock key may then be a new one and is fetched again, not used through the old pointer.
        const std::int16_t value = attr->nAttr112;
        pool.DoZQSDataNotify(1, reinterpret_cast<LONG_PTR>(&value));
        Expect(pool.GetPoolStockKey("X") != nullptr, "renewal keeps the entry");
        pool.DelPoolStockKey(pool.GetPoolStockKey("X"));
        // The store matches the full identifier.
        Expect(pool.AddPoolStockKey(TrimRight(id).c_str(), false, false) == !TrimRight(id).empty(),
               "AddPoolStockKey by the identifier");
    }
    // Checked after both blocks, because the destructors of the stock key and the pool give back
    // the last references.
    Expect(key.m_nRefs == 0 && quote.m_nRefs == 0, "every reference given back once");
    return 0;
}
