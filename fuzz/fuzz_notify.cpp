// The payloads of both service-wide messages, of any content, handed to DoZQSDataNotify in
// a block of exactly the size their layout gives. The stock keys it renews must be exactly
// those that the payload names: by attribute field 112 for message 1, by symbol text for
// message 2 (up to 19 bytes, cut at a zero byte, trailing white space removed).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "fuzz/FuzzInput.h"
#include "memservice/MemService.h"
#include "pool/StockkeyPoolMgr2.h"
#include "service/ServiceTypes.h"
#include "tests/PoolInspector.h"
#include "tests/soak/PlainText.h"

namespace {

// Aborts because libFuzzer reports a crash as a finding; a message on stderr alone would let the
// run go on.
void Expect(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "notify: %s\n", what);
        std::abort();
    }
}

struct Symbol {
    const char* id;
    std::int16_t attr112;
};

// "A" and " C" share the value 1, so one message 1 can renew two entries. The last two long names
// have 19 and 20 letters: a record cut to 19 bytes can name the first but never the second.
const Symbol kSymbols[] = {{"A", 1},
                           {"B", 2},
                           {" C", 1},
                           {"D.X", -1},
                           {"E", 0},
                           {"ABCDEFGHIJKLMNOPQRS", 3},
                           {"ABCDEFGHIJKLMNOPQRST", 3},
                           {"UNKNOWN", 0}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t head = input.Byte();
    // The low two bits give messages 0 to 3; 0 and 3 must return 0 and renew nothing. Bit 0x10 is
    // independent, so head 0x12 is message 2 with a null payload.
    const unsigned message = head % 4;
    const bool nullPayload = (head & 0x10) != 0;
    std::string bytes = input.Rest();
    zimem::CMemService service;
    for (const Symbol& symbol : kSymbols) {
        // "UNKNOWN" stays out of the service but still gets a pool entry below, so message 1 must
        // pass it over while message 2 can name it.
        if (std::strcmp(symbol.id, "UNKNOWN") != 0)
            service.AddSymbol(symbol.id, "Text").attr.nAttr112 = symbol.attr112;
    }
    {
        CStockkeyPoolMgr2 pool(1);
        pool.Init(&service);
        for (const Symbol& symbol : kSymbols)
            pool.AddPoolStockKey(symbol.id, false, false);
        // The old pointers are only compared later, never followed, since a renewal may have ended
        // the stock keys they point to.
        std::map<std::string, CStockKey2*> before;
        for (const PoolEntryView& entry : CPoolInspector(pool).Entries())
            before[entry.strSymbol] = entry.pStockKey;

        // What the payload's layout needs, filled from the input and then with zeros.
        std::size_t needed = message == 1 ? 2 : 4;
        std::int32_t count = 0;
        if (message == 2) {
            // Padded to four bytes first, so that reading the count stays inside the string.
            bytes.resize(bytes.size() < 4 ? 4 : bytes.size(), '\0');
            std::uint32_t raw;
            std::memcpy(&raw, bytes.data(), 4);
            count = static_cast<std::int32_t>(raw);
            // A count outside the range, such as 0 or -1, leaves a block of four bytes, so reading
            // even one record would run past its end.
            if (count >= 1 && count <= VUZorodir::kListedMaxRecords)
                needed = VUZorodir::ListedRecordOffset(static_cast<std::size_t>(count));
        }
        bytes.resize(needed, '\0');
        std::unique_ptr<char[]> payload(new char[needed]);
        std::memcpy(payload.get(), bytes.data(), needed);

        std::set<std::string> renewed;
        long expected = 0;
        if (nullPayload) {
            // Nothing to read: not handled.
        } else if (message == 1) {
            std::int16_t value;
            std::memcpy(&value, payload.get(), 2);
            // A value of 1 names "A" and " C", and -1 names "D.X". The result must be 1 even when
            // no symbol matches.
            for (const Symbol& symbol : kSymbols) {
                if (std::strcmp(symbol.id, "UNKNOWN") != 0 && symbol.attr112 == value)
                    renewed.insert(symbol.id);
            }
            expected = 1;
        } else if (message == 2 && count >= 1 && count <= VUZorodir::kListedMaxRecords) {
            for (int i = 0; i < count; ++i) {
                const char* record =
                    payload.get() + VUZorodir::ListedRecordOffset(static_cast<std::size_t>(i));
                // Only the right end is trimmed, so " C" must be named with its leading space.
                const std::string text = plaintext::TrimRight(
                    plaintext::WithinWidth(record, VUZorodir::kListedRecordWidth));
                // Texts without a pool entry are ignored, and the set folds a symbol named twice
                // into one.
                if (before.count(text))
                    renewed.insert(text);
            }
            expected = 1;
        }
        const long result = pool.DoZQSDataNotify(
            message, nullPayload ? 0 : reinterpret_cast<LONG_PTR>(payload.get()));
        Expect(result == expected, "the result");
        for (const PoolEntryView& entry : CPoolInspector(pool).Entries()) {
            Expect(entry.nUseCount == 1, "use counts stay");
            // Checks both ways: a named entry that kept its stock key fails, and so does an
            // unnamed one that got a new key.
            Expect((before[entry.strSymbol] != entry.pStockKey) ==
                       (renewed.count(entry.strSymbol) != 0),
                   "exactly the named entries are renewed");
        }
        Expect(CPoolInspector(pool).Entries().size() == before.size(), "no entry comes or goes");
    }
    // The pool's scope has closed by now, so whatever it took from the service must have been
    // given back.
    Expect(service.Balanced(), "the ledger balances");
    return 0;
}
