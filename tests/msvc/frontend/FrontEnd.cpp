// The front end: quote, tick and chart windows and a watchlist over one pool manager, its own
// stock key, copied managers and calls made from inside the service's calls. It checks what
// it shows as it goes, and at its end that the service got every reference back.
#include <cstdint>
#include <cstring>
#include <vector>

#include "HostConfig.h"
#include "HostFormat.h"
#include "HostService.h"
#include "Output.h"
#include "Windows.h"

// Runs one scripted session against a service and a format helper that the host supplies, printing
// what each step saw and checking it against fixed values. HostMain creates both, lets
// CSession::Run go through its steps, deletes the session so its pool is gone, and then has
// CheckBooks compare what was handed out with what came back. The steps share one pool manager and
// a few long-lived windows, so a step's expected prices, use counts and bind counts depend on the
// steps before it. Three callback objects re-enter the library from inside the service's calls and
// store the answers, which are checked once the outer call has returned. The result is 0 when no
// check failed and 1 otherwise.
int HostMain();

namespace {

using host::CLine;
using host::Expect;
using host::ExpectInt;
using host::ExpectText;
using host::WholeVolume;

// The service's quote fields and tick selectors (HostService.cpp).
constexpr int kPriceField = 1, kVolumeField = 2, kHighField = 4, kUnpublishedField = 5;
constexpr int kTrades = 1, kBids = 2;
// Index -1 asks for the newest record of a series: after the batch in TickWindows it reads 59900,
// the last trade applied, and not the 59950 before it.
constexpr int kLastRecord = -1, kPriceColumn = 0, kVolumeColumn = 1;

// Attribute texts: kind 1 the identifier (option 7 without its suffix), kind 2 the name.
constexpr int kIdentifier = 1, kName = 2, kWithoutSuffix = 7;

using ziDadazAru2::kMissingValue;
using ziDadazAru2::kMissingVolume;
using ziDadazAru2::kNoPriceText;
using ziDadazAru2::kNoQuoteVolume;
using ziDadazAru2::kUndefinedText;

// A message's payload as the service sends it: little-endian, unaligned.
class CPayload {
public:
    // Bytes that no Put call reaches stay zero, so a reader that looks past a short message still
    // finds defined bytes.
    CPayload() : m_length(0) { std::memset(m_bytes, 0, sizeof m_bytes); }

    // The value is made unsigned before it is split, so the shift is well defined for negative
    // values too. Group 7 becomes the bytes 07 00.
    void Put16(std::int16_t value) {
        const std::uint16_t bits = static_cast<std::uint16_t>(value);
        Put(static_cast<unsigned char>(bits & 0xffu));
        Put(static_cast<unsigned char>(bits >> 8));
    }
    // Writes the low byte first whatever the host's own byte order: a count of 3 becomes 03 00 00
    // 00. The count has to be put before the records, because bytes are only ever appended.
    void Put32(std::int32_t value) {
        const std::uint32_t bits = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
            Put(static_cast<unsigned char>((bits >> shift) & 0xffu));
    }
    // One record of message 2: the text, zero-padded to the record's width.
    void PutSymbol(const char* symbol) {
        // The loop runs over the record's width and not over the text, so a record takes the same
        // room for any symbol. "6505" gives four characters and then zeros; a text as long as the
        // width or longer is cut there and has no terminating zero.
        const std::size_t length = std::strlen(symbol);
        for (std::size_t i = 0; i < VUZorodir::kListedRecordWidth; ++i)
            Put(i < length ? static_cast<unsigned char>(symbol[i]) : 0u);
    }
    // The address points into this object, so the payload must stay alive until the call that
    // reads it has returned. No length goes with it: the receiver has just the bytes, and in
    // message 2 the leading count, to tell how far to read.
    LONG_PTR Address() const { return reinterpret_cast<LONG_PTR>(m_bytes); }

private:
    // A byte that no longer fits is dropped without notice, so an overlong message is cut short
    // and does not write past the buffer.
    void Put(unsigned char byte) {
        if (m_length < sizeof m_bytes)
            m_bytes[m_length++] = byte;
    }

    // Room for one record more than a message may count, to send one that counts too many.
    unsigned char m_bytes[VUZorodir::ListedRecordOffset(VUZorodir::kListedMaxRecords + 1)];
    // Number of bytes written so far and the index of the next one; Put keeps it from passing the
    // buffer's size.
    std::size_t m_length;
};

// Calls made from inside a pool call: the changes must be refused, the readings answered.
class CInsidePoolCall : public host::IInsideCall {
public:
    // Keeps a reference, so the pool must outlive this object. The service is given this object's
    // address, so the object in turn must live until the outer call has returned.
    explicit CInsidePoolCall(CStockkeyPoolMgr2& pool) : m_pool(pool) {}

    // Runs while InsideCalls is in AddPoolStockKey("2330"), at the moment the service updates the
    // quote. It makes no check of its own: the answers go into the fields, and InsideCalls prints
    // and checks them afterwards. "2603" is not registered in this pool at that time, so an add
    // that got through would show up as a new entry.
    void OnInsideCall() override {
        ran = true;
        added = m_pool.AddPoolStockKey("2603", false, false);
        given = m_pool.DelPoolStockKey("2330");
        // The pointer is tested before each use below, so a lookup that fails inside the callback
        // shows as found being false and uses being -1, not as a crash.
        CStockKey2* key = m_pool.GetPoolStockKey("2330");
        found = key != nullptr;
        uses = key ? m_pool.UseCount(key) : -1;
        searched = key && m_pool.Search("Alpha Semiconductor") == key;
        renewed = m_pool.RenewPoolStockKey("TXFM");
        CPayload payload;
        // The same group 7 message that GroupMessage sends with success. A result of 0 here
        // therefore comes from the pool call under way and not from the payload.
        payload.Put16(7);
        notified = m_pool.DoZQSDataNotify(VUZorodir::kRenewByAttribute, payload.Address());
        // The setter returns nothing, so the refusal shows only by reading the maximum back: it
        // must still be the 4 that UnusedStore left, not 9.
        m_pool.SetMaxUnusedPoolSize(9);
        storeMax = m_pool.GetMaxUnusedPoolSize();
        // The pool's stock key has its own call under way: the quote refresh.
        subscribed = key && key->RefTickID(kTrades);
        // A plain reading has to work even though the key's quote refresh is under way. The
        // expected 60050 is the last trade sent in ChartWindow.
        price = key ? key->GetPriceField(kPriceField) : 0;
    }

    // The starting values are the opposite of what the checks expect, or a number they do not
    // accept: added starts true because false is wanted, found starts false because true is
    // wanted. A callback that never ran therefore fails its checks.
    bool ran = false, added = true, given = true, found = false, searched = false;
    bool renewed = true, subscribed = true;
    LONG uses = -1, notified = -1, price = 0;
    int storeMax = -1;

private:
    CStockkeyPoolMgr2& m_pool;
};

// Calls made from inside a call of one stock key: changes that would let go of it are refused;
// others go through.
class CInsideKeyCall : public host::IInsideCall {
public:
    explicit CInsideKeyCall(CStockkeyPoolMgr2& pool) : m_pool(pool) {}

    // Runs while OnSymbolQuoteNotify of 2330's stock key is under way. That call was made on the
    // key directly, so no pool call is open and the pool may still change other entries. TXFM is
    // renewed, while the renewal of 2330 is refused.
    void OnInsideCall() override {
        ran = true;
        CStockKey2* key = m_pool.GetPoolStockKey("2330");
        renewedOwn = m_pool.RenewPoolStockKey("2330");
        renewedOther = m_pool.RenewPoolStockKey("TXFM");
        // Clearing returns nothing, so its effect is read from the next line: 2330 must still be
        // registered with the very same stock key. An entry dropped and made anew would give
        // another pointer, or none.
        m_pool.ClearPoolStockKey();
        kept = key && m_pool.GetPoolStockKey("2330") == key;
        subscribed = key && key->RefTickID(kTrades);
    }

    // Set to the opposite of the expected answers, so that results left untouched fail: renewedOwn
    // starts true and must become false, renewedOther starts false and must become true.
    bool ran = false, renewedOwn = true, renewedOther = false, kept = false, subscribed = true;

private:
    CStockkeyPoolMgr2& m_pool;
};

// Calls made while the pool binds a new symbol's key.
class CInsideBind : public host::IInsideCall {
public:
    explicit CInsideBind(CStockkeyPoolMgr2& pool) : m_pool(pool) {}

    // Runs while AddPoolStockKey("2603") is waiting for the service to bind the new symbol. The
    // entry for 2603 is then half made, so adding 0050 and giving back 2330 must be refused, while
    // the use count of 2330 can be read.
    void OnInsideCall() override {
        ran = true;
        added = m_pool.AddPoolStockKey("0050", false, false);
        given = m_pool.DelPoolStockKey("2330");
        CStockKey2* key = m_pool.GetPoolStockKey("2330");
        uses = key ? m_pool.UseCount(key) : -1;
    }

    // The two refusals start as true and the count as -1, so an answer that was never written is
    // not taken for a right one.
    bool ran = false, added = true, given = true;
    LONG uses = -1;

private:
    CStockkeyPoolMgr2& m_pool;
};

// Holds the pool manager and the windows that stay open across several steps. The steps delete the
// windows themselves: CloseSeries the chart and tick windows, UnusedStore the one for 2454,
// TearDown the quote windows. Run is meant to be called once, on a fresh object.
class CSession {
public:
    // The pool gets room for 4 unused stock keys, which Start checks. The window pointers stay
    // null until the step that opens the window.
    CSession(host::CService& service, host::CHostFormat& format)
        : m_service(service), m_format(format), m_pool(4), m_quote(nullptr), m_quoteAgain(nullptr),
          m_future(nullptr), m_trades(nullptr), m_bids(nullptr), m_chart(nullptr), m_beta(nullptr) {
    }

    // The order matters. Watchlist registers 9999 and 6505, which the missing-value steps look up
    // without a null check, and the kept symbols 1101 and 1102 for ListedMessage and UnusedStore.
    // GroupMessage opens the 2454 window that UnusedStore closes and renames 2330, which Lookups
    // and OwnStockKey count on. The price 60050 set in ChartWindow is expected as late as
    // InsideCalls.
    void Run() {
        Start();
        QuoteWindows();
        TickWindows();
        ChartWindow();
        CloseSeries();
        Watchlist();
        NamedMissingValues();
        MissingWithoutKey();
        MissingWithoutQuote();
        MissingWithoutAttributes();
        MissingFieldValues();
        MissingWithoutHelper();
        GroupMessage();
        ListedMessage();
        OtherMessagesAndRenewals();
        UnusedStore();
        Lookups();
        OwnStockKey();
        CopiedManagers();
        InsideCalls();
        TearDown();
    }

    // A copy would hold the same window pointers, and the steps of both sessions would delete
    // them.
    CSession(const CSession&) = delete;
    CSession& operator=(const CSession&) = delete;

private:
    // Gives 0 both for a symbol that is not registered and for one registered without a use. Where
    // the difference matters, as for the kept 1101 in UnusedStore, Registered is asked as well.
    // The reading itself takes no use.
    LONG UsesOf(const char* symbol) const {
        CStockKey2* key = m_pool.GetPoolStockKey(symbol);
        return key ? m_pool.UseCount(key) : 0;
    }
    // True as soon as the pool has an entry, even one without a service key behind it: 9999 counts
    // as registered although the service does not know it.
    bool Registered(const char* symbol) const { return m_pool.GetPoolStockKey(symbol) != nullptr; }

    // Has to come first, since a manager without a service refuses to add symbols, as
    // CopiedManagers shows. The null service is tried before the real one, which also shows that a
    // refused Init does not stand in the way of a later one.
    void Start() {
        // Compares the version the linked library reports at run time with the one the headers had
        // when this file was compiled, so a library and headers that do not match are noticed
        // before anything else is tested.
        const bool versions = ZiDadazAru2GetVersion() == ZIDADAZARU2_VERSION;
        const bool withoutService = m_pool.Init(nullptr);
        const bool withService = m_pool.Init(&m_service);
        const int storeMax = m_pool.GetMaxUnusedPoolSize();
        CLine("start version matches")
            .YesNo(versions)
            .Word("init null")
            .YesNo(withoutService)
            .Word("service")
            .YesNo(withService)
            .Word("store")
            .Int(storeMax)
            .Write();
        Expect(versions, "the library's version is the headers'");
        Expect(!withoutService && withService, "Init takes a service, not null");
        ExpectInt(storeMax, 4, "the unused store's maximum");
    }

    // Opens the windows that set the base for the later counts: two on 2330 and one on TXFM. 2330
    // has two decimals and TXFM none, so both ways of writing a price are covered.
    void QuoteWindows() {
        m_quote = new host::CQuoteWindow(m_pool, "2330");
        Expect(m_quote->IsOpen(), "the 2330 quote window opens");
        // Prices are whole numbers scaled by the symbol's decimals: 59850 with two decimals reads
        // "598.50". The reference is shown as the unscaled field text, and the change is 59850 -
        // 59000 = 850, written "+8.50".
        const host::CQuoteTexts texts = m_quote->Paint(&m_format);
        ExpectText(texts.price, "598.50", "2330 price text");
        ExpectText(texts.volume, "1,200", "2330 volume text");
        ExpectText(texts.reference, "59000", "2330 reference field text");
        ExpectText(texts.change, "+8.50", "2330 change text");
        m_quote->PaintAttributes();

        CStockKey2* key = m_quote->Key();
        ExpectText(key->GetAttrFieldString(kIdentifier, 0, -1), "2330", "2330 identifier");
        ExpectText(key->GetAttrFieldString(kName, 0, -1), "Alpha Semi", "2330 name");
        // Field 112 gives the group, here 7. It is the number GroupMessage puts into its message
        // to have 2330 renewed.
        ExpectInt(key->GetAttrField(112), 7, "2330 group");
        ExpectInt(key->GetDecimalPoint(), 2, "2330 decimals");
        ExpectInt(key->GetDBLotSize(VUZorodir::FREQ_DAY), 1000, "2330 daily lot");
        ExpectInt(key->GetTradingUnit(), 1, "2330 trading unit");
        Expect(!key->IsTFXStockM(), "2330 is no futures contract");
        // The record pointer is null when the service has no attributes, as for NOAT, so it is
        // tested before its members are read.
        const VUZorodir::StockAttr* attr = key->GetAttr();
        Expect(attr && attr->nDecimal == 2 && std::strcmp(attr->szSymbolID, "2330") == 0,
               "2330 attribute record");

        // With no decimals the raw price is also the text. A price of 17250 and a change of "-50"
        // mean a reference of 17300.
        m_future = new host::CQuoteWindow(m_pool, "TXFM");
        const host::CQuoteTexts future = m_future->Paint(&m_format);
        m_future->PaintAttributes();
        CStockKey2* contract = m_future->Key();
        ExpectText(future.price, "17250", "TXFM price text (no decimals)");
        ExpectText(future.change, "-50", "TXFM change text");
        ExpectText(contract->GetAttrFieldString(kIdentifier, kWithoutSuffix, -1), "TXFM",
                   "TXFM identifier without its market");
        ExpectText(contract->GetAttrFieldString(kIdentifier, 0, -1), "TXFM.FUT",
                   "TXFM full identifier");
        Expect(contract->IsTFXStockM(), "TXFM is a futures contract");
        ExpectInt(contract->GetDBLotSize(VUZorodir::FREQ_DAY), 1, "TXFM lot");

        // A contract answers to its identifier with or without the suffix, and an empty text must
        // match nothing. The answers are kept in locals so that the printed line and the check use
        // the same call, a pattern that the other steps follow too.
        const bool bySymbol = contract->IsMyID("TXFM");
        const bool byFullId = contract->IsMyID("TXFM.FUT");
        const bool byOther = contract->IsMyID("2330");
        const bool byNothing = contract->IsMyID("");
        CLine("ids TXFM \"TXFM\"")
            .YesNo(bySymbol)
            .Word("\"TXFM.FUT\"")
            .YesNo(byFullId)
            .Word("\"2330\"")
            .YesNo(byOther)
            .Word("\"\"")
            .YesNo(byNothing)
            .Write();
        Expect(bySymbol && byFullId && !byOther && !byNothing, "IsMyID");

        // The second window adds a use but no new bind. It stays open until TearDown, so 2330
        // keeps a base of two uses: the watchlist raises that to 3 and gives it back to 2.
        m_quoteAgain = new host::CQuoteWindow(m_pool, "2330");
        const bool same = m_quoteAgain->Key() == m_quote->Key();
        const LONG uses = UsesOf("2330");
        const int binds = m_service.BindsOf("2330");
        CLine("quote 2330 second window same stock key")
            .YesNo(same)
            .Word("uses")
            .Int(uses)
            .Word("binds")
            .Int(binds)
            .Write();
        Expect(same, "windows of one symbol share its stock key");
        ExpectInt(uses, 2, "2330 uses with two windows");
        ExpectInt(binds, 1, "2330 bound once");
    }

    // Sends records first as a batch and then singly, since the two paths differ: the batch
    // refreshes the quote once at its end, the single record does not. The bids window is opened
    // halfway on purpose, so that one and the same bid is refused before it and accepted after it.
    void TickWindows() {
        m_trades = new host::CTickWindow(m_pool, "2330", kTrades);
        Expect(m_trades->Subscribed(), "2330 trades subscribed");
        m_trades->Paint(&m_format);

        // Three trades and one bid, with the bids not subscribed yet, so three records are
        // applied. Their volumes 12 + 8 + 5 = 25 take the quote's volume from 1,200 to 1,225; the
        // bid's 40 must not count.
        VUZorodir::RTDataArgs records[] = {
            {kTrades, 59900, 12}, {kBids, 59850, 40}, {kTrades, 59950, 8}, {kTrades, 59900, 5}};
        // The ledger's counter runs on for the whole session, so it is read before the call and
        // the difference taken afterwards.
        const int refreshes = m_service.Ledger().quoteRefreshes;
        const bool result = m_trades->OnRecords(records, 4);
        // The vector holds pointers to the caller's records and not copies, which is why the check
        // compares addresses. They may be read only while the records array is alive.
        const std::vector<VUZorodir::RTDataArgs*>& applied = m_trades->Applied();
        const int refreshed = m_service.Ledger().quoteRefreshes - refreshes;
        CLine("ticks 2330 batch 4 applied")
            .Int(static_cast<std::int32_t>(applied.size()))
            .Word("result")
            .YesNo(result)
            .Word("quote refreshes")
            .Int(refreshed)
            .Write();
        Expect(result, "a batch of records gives true");
        Expect(applied.size() == 3 && applied[0] == &records[0] && applied[1] == &records[2] &&
                   applied[2] == &records[3],
               "the batch's records of the subscribed series are applied, in order");
        ExpectInt(refreshed, 1, "a batch refreshes the quote once");

        m_trades->Paint(&m_format);
        CStockKey2* key = m_trades->Key();
        ExpectInt(key->GetTickSize(kTrades), 6, "2330 trades after the batch");
        // One record read in two ways: the price text applies the two decimals and gives "599.00",
        // while the field text gives the raw "59900".
        ExpectText(
            key->GetTickPriceFieldString(&m_format, kTrades, kLastRecord, kPriceColumn, 0, 0),
            "599.00", "2330 last trade price text");
        ExpectText(key->GetTickFieldString(&m_format, kTrades, kLastRecord, kPriceColumn, 0, 0),
                   "59900", "2330 last trade field text");
        ExpectInt(WholeVolume(key->GetTickVolumeField(kTrades, kLastRecord, kVolumeColumn)), 5,
                  "2330 last trade volume");
        // The quote window was not told of the batch. It shows the new price because both windows
        // share one stock key, whose quote the batch refreshed; the change is now 59900 - 59000 =
        // 900, hence "+9.00".
        const host::CQuoteTexts texts = m_quote->Paint(&m_format);
        ExpectText(texts.price, "599.00", "2330 price after the trades");
        ExpectText(texts.volume, "1,225", "2330 volume after the trades");
        ExpectText(texts.change, "+9.00", "2330 change after the trades");

        // Records that come one at a time: the vector the batch grew is reused.
        const VUZorodir::RTDataArgs* const* storage = applied.data();
        // Sent twice: through the trades window, where it is refused because bids are not
        // subscribed, and again once the bids window is open.
        VUZorodir::RTDataArgs bid = {kBids, 59850, 20};
        const bool early = m_trades->OnRecord(&bid);
        m_bids = new host::CTickWindow(m_pool, "2330", kBids);
        const bool late = m_bids->OnRecord(&bid);
        VUZorodir::RTDataArgs trade = {kTrades, 60000, 3};
        // Read after the bid has been applied, so that the difference below covers the trade
        // alone.
        const int before = m_service.Ledger().quoteRefreshes;
        const bool traded = m_trades->OnRecord(&trade);
        // The batch left room for its four records; the trade is the fourth applied.
        const bool reused = m_trades->Applied().data() == storage &&
                            m_trades->Applied().size() == 4 && m_trades->Applied()[3] == &trade;
        const int refreshedOne = m_service.Ledger().quoteRefreshes - before;
        CLine("ticks 2330 one at a time bid before its window")
            .YesNo(early)
            .Word("bid")
            .YesNo(late)
            .Word("trade")
            .YesNo(traded)
            .Word("vector reused")
            .YesNo(reused)
            .Word("quote refreshes")
            .Int(refreshedOne)
            .Write();
        Expect(!early, "a record of a series not subscribed is not applied");
        Expect(m_bids->Subscribed() && late && traded, "single records of subscribed series");
        Expect(reused, "single records join the batch's vector without growing it");
        ExpectInt(refreshedOne, 0, "a single record does not refresh the quote");
        m_bids->Paint(&m_format);
        ExpectInt(m_bids->Key()->GetTickSize(kBids), 2, "2330 bids");
        // The service is asked directly. It already has the 60000 of the last trade, although the
        // stock key's quote was not refreshed for it.
        ExpectInt(m_service.LastPrice("2330"), 60000, "2330 last price at the service");
    }

    // Uses the trades window left open by TickWindows to feed the chart, then sends notifications
    // straight to the stock key. The counts at the end add up from all of these, so an extra trade
    // or notification in this step changes them.
    void ChartWindow() {
        m_chart = new host::CChartWindow(m_pool, "2330", VUZorodir::FREQ_MIN5);
        // The service has no monthly bars. The window still has to cope: it reports no reference,
        // and closing its chart answers false because there is nothing to give back.
        host::CChartWindow monthly(m_pool, "2330", VUZorodir::FREQ_MONTH);
        const bool month = monthly.Referenced();
        const bool monthDropped = monthly.CloseChart();
        CStockKey2* key = m_chart->Key();
        const bool minute = key->GetKData(VUZorodir::FREQ_MIN1) != nullptr;
        CLine("chart 2330 five minutes referenced")
            .YesNo(m_chart->Referenced())
            .Word("month")
            .YesNo(month)
            .Word("one minute data")
            .YesNo(minute)
            .Write();
        Expect(m_chart->Referenced(), "2330 five-minute bars referenced");
        Expect(!month && !monthDropped, "the service has no monthly bars");
        Expect(!minute, "no data for a frequency not referenced");
        m_chart->Paint();
        // A new set of bars has seen one real-time and one history update before any event
        // arrives. The final check therefore expects 2 of each after one trade and one history
        // change.
        const host::CBars* bars = m_chart->Bars();
        Expect(bars && bars->RealTimeUpdates() == 1 && bars->HistoryUpdates() == 1,
               "the library readies new bars with one update of each kind");

        // The last trade of the session's script. Its price 60050 is the one that later steps
        // expect as "600.50", and its volume 7 is part of the 607 in the last bar. As a batch of
        // one it also shows that the four records collected before are dropped first.
        VUZorodir::RTDataArgs trade = {kTrades, 60050, 7};
        const bool applied = m_trades->OnRecords(&trade, 1);
        Expect(applied && m_trades->Applied().size() == 1 && m_trades->Applied()[0] == &trade,
               "a new batch starts the window's vector afresh");
        // -7 marks an index that was not written. With 0 as the start, an untouched index could
        // pass for a real one.
        int fromIndex = -7, shownIndex = -7;
        // A change from 10 to 25 must come back as the bar indexes 2 and 5. The same 10 and 25
        // sent for one-minute bars, which nobody referenced, give false and leave both indexes at
        // -7.
        const bool changed = m_chart->OnHistoryChanged(10, 25, fromIndex, shownIndex);
        int otherFrom = -7, otherShown = -7;
        const bool other = key->OnHistDataChangeNotify(VUZorodir::FREQ_MIN1, 1, 10, 25, 0, 2, 0,
                                                       otherFrom, otherShown);
        CLine("chart 2330 history changed")
            .YesNo(changed)
            .Word("indexes")
            .Int(fromIndex)
            .Int(shownIndex)
            .Word("one minute")
            .YesNo(other)
            .Word("indexes")
            .Int(otherFrom)
            .Int(otherShown)
            .Write();
        Expect(changed && fromIndex == 2 && shownIndex == 5, "the history change's indexes");
        Expect(!other && otherFrom == -7 && otherShown == -7,
               "a history change of a frequency not referenced leaves the indexes");

        // Four calls follow, and the counter must rise by 2: the sunrise and the quote
        // notification refresh the quote, while the minute data and the analysis request do not.
        const int refreshes = m_service.Ledger().quoteRefreshes;
        const bool minuteData = key->OnMinDataNotify();
        const bool sunrise = key->OnSymbolSunriseNotify();
        const bool quote = key->OnSymbolQuoteNotify();
        const bool analysis = key->RefTAData(0);
        CLine("chart 2330 minute data")
            .YesNo(minuteData)
            .Word("sunrise")
            .YesNo(sunrise)
            .Word("quote")
            .YesNo(quote)
            .Word("analysis")
            .YesNo(analysis)
            .Word("quote refreshes")
            .Int(m_service.Ledger().quoteRefreshes - refreshes)
            .Write();
        Expect(minuteData && sunrise && quote && analysis, "the symbol's notifications");
        ExpectInt(m_service.Ledger().quoteRefreshes - refreshes, 2,
                  "sunrise and quote notifications refresh the quote");
        m_chart->Paint();
        // The pointer is fetched again and not reused from above, so the check reads the bars that
        // the chart has now, after the notifications.
        bars = m_chart->Bars();
        Expect(bars && bars->LastBar().close == 60050 && bars->LastBar().volume == 607 &&
                   bars->RealTimeUpdates() == 2 && bars->HistoryUpdates() == 2 &&
                   bars->LastHistFrom() == 10 && bars->MinuteData() == 1 && bars->Sunrises() == 1,
               "the bars saw the trade and every notification once");
    }

    // Closes the series windows while the two quote windows stay open. Closing is tried a second
    // time through the stock key to see that a reference is not given back twice.
    void CloseSeries() {
        const bool chart = m_chart->CloseChart();
        // Taken from the quote window, since the chart window has just let go. It is the same
        // shared stock key, kept alive by the two quote windows.
        CStockKey2* key = m_quote->Key();
        const bool again = key->RemoveRefKData(VUZorodir::FREQ_MIN5);
        const bool data = key->GetKData(VUZorodir::FREQ_MIN5) != nullptr;
        const bool bids = m_bids->CloseTicks();
        const bool trades = m_trades->CloseTicks();
        const bool tradesAgain = key->UnrefTickID(kTrades);
        CLine("close chart")
            .YesNo(chart)
            .Word("again")
            .YesNo(again)
            .Word("data left")
            .YesNo(data)
            .Word("ticks")
            .YesNo(bids)
            .YesNo(trades)
            .Word("again")
            .YesNo(tradesAgain)
            .Word("uses")
            .Int(UsesOf("2330"))
            .Write();
        Expect(chart && !again && !data, "the chart's K-line data is dropped once");
        ExpectInt(m_service.KDataRefs(), 0, "K-line references at the service");
        Expect(bids && trades, "the tick windows unsubscribe");
        Expect(!tradesAgain, "the service refuses a second unsubscription");
        ExpectInt(UsesOf("2330"), 2, "2330 uses once the series windows closed");

        // With the series unsubscribed the readings differ by kind: the plain field gives 0, the
        // price kMissingValue and the volume kMissingVolume. A caller that treats 0 as missing
        // would be right for the first alone.
        const LONG field = key->GetTickField(kTrades, kLastRecord, kPriceColumn);
        const LONG price = key->GetTickPriceField(kTrades, kLastRecord, kPriceColumn);
        const double volume = key->GetTickVolumeField(kTrades, kLastRecord, kVolumeColumn);
        const CString fieldText =
            key->GetTickFieldString(&m_format, kTrades, kLastRecord, kPriceColumn, 0, 0);
        const CString priceText =
            key->GetTickPriceFieldString(&m_format, kTrades, kLastRecord, kPriceColumn, 0, 0);
        // Unlike the price text, which becomes "--", the volume text writes out the missing value
        // itself as "-2147483648".
        const CString volumeText =
            key->GetTickVolumeFieldString(&m_format, kTrades, kLastRecord, kVolumeColumn, 0, 0);
        CLine("missing series not subscribed records")
            .Int(key->GetTickSize(kTrades))
            .Word("field")
            .Int(field)
            .Word("price")
            .Int(price)
            .Word("volume")
            .Int(WholeVolume(volume))
            .Word("texts")
            .Quoted(fieldText)
            .Quoted(priceText)
            .Quoted(volumeText)
            .Write();
        ExpectInt(key->GetTickSize(kTrades), 0, "tick size without the series");
        ExpectInt(field, 0, "tick field without the series");
        ExpectInt(price, ziDadazAru2::kMissingValue, "tick price without the series");
        Expect(volume == ziDadazAru2::kMissingVolume, "tick volume without the series");
        ExpectText(fieldText, "0", "tick field text without the series");
        ExpectText(priceText, ziDadazAru2::kNoPriceText, "tick price text without the series");
        ExpectText(volumeText, "-2147483648", "tick volume text without the series");

        // The windows were closed above, so their uses are already back. The pointers are set to
        // null because the session lives on after them.
        delete m_chart;
        delete m_bids;
        delete m_trades;
        m_chart = nullptr;
        m_bids = m_trades = nullptr;
    }

    // Follows the uses of a numbered list from opening to removal, then leaves entries behind for
    // later steps: 6505 and 9999 through CheckStockkey, 1101 and 1102 as a kept list.
    void Watchlist() {
        host::CWatchlist list(m_pool, "2330,2454,0050");
        CLine("watchlist \"2330,2454,0050\" numbered")
            .YesNo(list.IsOpen())
            .Word("uses")
            .Int(UsesOf("2330"))
            .Int(UsesOf("2454"))
            .Int(UsesOf("0050"))
            .Write();
        Expect(list.IsOpen(), "the proxy numbers the watchlist");
        Expect(UsesOf("2330") == 3 && UsesOf("2454") == 1 && UsesOf("0050") == 1,
               "the watchlist takes a use of each symbol");

        // The new list is compared with the old one and not simply added: 2330 stays at 3 uses and
        // does not rise to 4, 3008 gets its first, and 2454 loses its only use and with it its
        // entry.
        const bool changed = list.Change("2330,0050,3008");
        // A number 1000 above the list's own stands for a list that does not exist in this pool.
        // The call must fail and must not touch the uses, which are checked right after it.
        const bool unknown =
            m_pool.UpdateQuoteListWithData(list.Number() + 1000, "2330", true, false);
        CLine("watchlist changed to \"2330,0050,3008\"")
            .YesNo(changed)
            .Word("2454 registered")
            .YesNo(Registered("2454"))
            .Word("uses")
            .Int(UsesOf("2330"))
            .Int(UsesOf("0050"))
            .Int(UsesOf("3008"))
            .Word("unknown list")
            .YesNo(unknown)
            .Write();
        Expect(changed && !Registered("2454") && UsesOf("3008") == 1 && UsesOf("2330") == 3,
               "the changed watchlist's uses");
        Expect(!unknown, "a list number the pool never gave is refused");

        list.Refresh(1, "2330,0050,3008");
        // 2330 is already registered and stays at 3 uses, and 6505 is new and gets one. 9999 is
        // entered without a service key. These entries stay until TearDown clears the pool;
        // MissingWithoutKey and MissingFieldValues need them.
        m_pool.CheckStockkey("2330,6505,9999", false);
        CStockKey2* unknownKey = m_pool.GetPoolStockKey("9999");
        CLine("check \"2330,6505,9999\" uses")
            .Int(UsesOf("2330"))
            .Int(UsesOf("6505"))
            .Word("9999 registered")
            .YesNo(unknownKey != nullptr)
            .Word("bound")
            .YesNo(unknownKey && unknownKey->GetAttr() != nullptr)
            .Write();
        Expect(UsesOf("2330") == 3 && UsesOf("6505") == 1,
               "CheckStockkey takes uses only of new symbols");
        Expect(unknownKey && !unknownKey->GetAttr(),
               "a symbol the service does not know gets an unbound stock key");

        // Read before the list is closed, so that the second removal can name the same list and be
        // refused.
        const DWORD number = list.Number();
        const bool removed = list.Close();
        const bool again = m_pool.RemoveQuoteListWithData(number);
        CLine("watchlist removed")
            .YesNo(removed)
            .Word("again")
            .YesNo(again)
            .Word("uses")
            .Int(UsesOf("2330"))
            .Word("0050 registered")
            .YesNo(Registered("0050"))
            .Write();
        Expect(removed && !again, "the watchlist is removed once");
        Expect(UsesOf("2330") == 2 && !Registered("0050") && !Registered("3008"),
               "the removed watchlist gave its uses back");

        // The flag asks for entries that stay registered when their uses reach 0, which
        // UnusedStore shows with 1101. Updating with the same two symbols must leave one use each,
        // not two.
        const bool kept = m_pool.AddPoolStockKeys("1101,1102", true);
        const bool updated = m_pool.UpdatePoolStockKeys("1101,1102", true);
        CLine("kept list \"1101,1102\"")
            .YesNo(kept)
            .Word("updated")
            .YesNo(updated)
            .Word("uses")
            .Int(UsesOf("1101"))
            .Int(UsesOf("1102"))
            .Write();
        Expect(kept && updated && UsesOf("1101") == 1 && UsesOf("1102") == 1,
               "a kept list takes one use of each symbol");
    }

    // Pins the values behind the names, because the steps that follow compare against the names.
    // If a constant changed, those steps would still agree with the library, and this one would
    // fail.
    void NamedMissingValues() {
        CLine("missing values named")
            .Int(kMissingValue)
            .Word("no quote volume")
            .Int(WholeVolume(kNoQuoteVolume))
            .Word("volume")
            .Int(WholeVolume(kMissingVolume))
            .Word("texts")
            .Quoted(kNoPriceText)
            .Quoted(kUndefinedText)
            .Write();
        // Written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int, so the plain
        // literal with a minus sign would not have that type.
        Expect(kMissingValue == -2147483647 - 1 && kNoQuoteVolume == -1.0 &&
                   kMissingVolume == -2147483648.0 && std::strcmp(kNoPriceText, "--") == 0 &&
                   std::strcmp(kUndefinedText, "UnDefine") == 0,
               "the named missing values");
    }

    // No key: the service does not know 9999.
    void MissingWithoutKey() {
        // The pool gives a stock key for 9999 although there is no service key behind it, because
        // CheckStockkey entered it in Watchlist. The pointer is used without a test, so that step
        // has to run first.
        CStockKey2* none = m_pool.GetPoolStockKey("9999");
        // -5 is a spread that the call would not give, so it shows whether the output was written.
        // Without a key the result is 1 and the variable keeps its -5.
        int spread = -5;
        const LONG noSpread = none->FindSpread(&m_format, 100, &spread);
        CLine("missing no key field")
            .Int(none->GetField(kPriceField))
            .Word("price")
            .Int(none->GetPriceField(kPriceField))
            .Word("volume")
            .Int(WholeVolume(none->GetVolumeField(kVolumeField)))
            .Word("texts")
            .Quoted(none->GetPriceFieldString(&m_format, kPriceField))
            .Quoted(none->GetVolumeFieldString(&m_format, kVolumeField, 0, 0))
            .Quoted(none->GetFieldString(&m_format, kPriceField, 0, 0))
            .Word("attribute")
            .Int(none->GetAttrField(110))
            .Quoted(none->GetAttrFieldString(kName, 0, -1))
            .Write();
        // Without a key the volume is kNoQuoteVolume, which is -1, and not the kMissingVolume that
        // an unsubscribed series gives. Price and plain field share kMissingValue.
        Expect(none->GetField(kPriceField) == kMissingValue &&
                   none->GetPriceField(kPriceField) == kMissingValue &&
                   none->GetVolumeField(kVolumeField) == kNoQuoteVolume,
               "no key: quote values");
        // The quote texts are empty here, while the change and the tick price text give "--" and
        // the attribute text gives kUndefinedText. A display that tests for one kind of missing
        // text misses the others.
        Expect(none->GetPriceFieldString(&m_format, kPriceField).IsEmpty() &&
                   none->GetVolumeFieldString(&m_format, kVolumeField, 0, 0).IsEmpty() &&
                   none->GetFieldString(&m_format, kPriceField, 0, 0).IsEmpty(),
               "no key: quote texts");
        ExpectInt(none->GetAttrField(110), kMissingValue, "no key: attribute field");
        ExpectText(none->GetAttrFieldString(kName, 0, -1), kUndefinedText,
                   "no key: attribute text");
        CLine("missing no key decimals")
            .Int(none->GetDecimalPoint())
            .Word("lot")
            .Int(none->GetDBLotSize(VUZorodir::FREQ_DAY))
            .Word("spread")
            .Int(noSpread)
            .Int(spread)
            .Word("change")
            .Quoted(none->GetPriceDiffString(&m_format, 1, 2))
            .Word("tick")
            .Int(none->GetTickField(kTrades, kLastRecord, kPriceColumn))
            .Quoted(
                none->GetTickPriceFieldString(&m_format, kTrades, kLastRecord, kPriceColumn, 0, 0))
            .Word("update")
            .YesNo(none->UpdateQuote())
            .Word("subscribe")
            .YesNo(none->RefTickID(kTrades))
            .YesNo(none->AddRefKData(VUZorodir::FREQ_MIN5))
            .Write();
        Expect(none->GetDecimalPoint() == 0 && none->GetDBLotSize(VUZorodir::FREQ_DAY) == 0,
               "no key: decimals and lot");
        Expect(noSpread == 1 && spread == -5, "no key: FindSpread gives 1, spread untouched");
        ExpectText(none->GetPriceDiffString(&m_format, 1, 2), kNoPriceText, "no key: change");
        ExpectInt(none->GetTickField(kTrades, kLastRecord, kPriceColumn), 0, "no key: tick");
        // Even the question whether the key is "9999" is answered with no: the identifier comes
        // from the service, and the symbol it was registered under does not count.
        Expect(!none->UpdateQuote() && !none->RefTickID(kTrades) &&
                   !none->AddRefKData(VUZorodir::FREQ_MIN5) && !none->IsMyID("9999") &&
                   !none->GetKData(VUZorodir::FREQ_MIN5),
               "no key: nothing to bind or subscribe");
    }

    // No quote: the service refuses HALT's quote.
    void MissingWithoutQuote() {
        host::CQuoteWindow halted(m_pool, "HALT");
        CStockKey2* noQuote = halted.Key();
        CLine("missing no quote field")
            .Int(noQuote->GetField(kPriceField))
            .Word("price")
            .Int(noQuote->GetPriceField(kPriceField))
            .Word("volume")
            .Int(WholeVolume(noQuote->GetVolumeField(kVolumeField)))
            .Word("texts")
            .Quoted(noQuote->GetPriceFieldString(&m_format, kPriceField))
            .Quoted(noQuote->GetVolumeFieldString(&m_format, kVolumeField, 0, 0))
            .Word("name")
            .Quoted(noQuote->GetAttrFieldString(kName, 0, -1))
            .Word("update")
            .YesNo(noQuote->UpdateQuote())
            .Word("notify")
            .YesNo(noQuote->OnSymbolQuoteNotify())
            .Write();
        Expect(halted.IsOpen(), "a symbol without a quote opens");
        Expect(noQuote->GetField(kPriceField) == kMissingValue &&
                   noQuote->GetVolumeField(kVolumeField) == kNoQuoteVolume &&
                   noQuote->GetPriceFieldString(&m_format, kPriceField).IsEmpty() &&
                   !noQuote->UpdateQuote(),
               "no quote: values and texts");
        ExpectText(noQuote->GetAttrFieldString(kName, 0, -1), "Halted Co",
                   "no quote: attributes still read");
        halted.Close();
    }

    // No attribute record: the service has none for NOAT.
    void MissingWithoutAttributes() {
        host::CQuoteWindow bare(m_pool, "NOAT");
        CStockKey2* noAttr = bare.Key();
        int bareSpread = -5;
        // A real price from the quote, so the result 1 and the untouched -5 come from the missing
        // attributes and not from an odd price.
        const LONG bareBand = noAttr->FindSpread(&m_format, 5000, &bareSpread);
        CLine("missing no attributes price")
            .Int(noAttr->GetPriceField(kPriceField))
            .Quoted(noAttr->GetPriceFieldString(&m_format, kPriceField))
            .Word("attribute")
            .Int(noAttr->GetAttrField(112))
            .Quoted(noAttr->GetAttrFieldString(kIdentifier, 0, -1))
            .Word("decimals")
            .Int(noAttr->GetDecimalPoint())
            .Word("change")
            .Quoted(noAttr->GetPriceDiffString(&m_format, 5000, 4900))
            .Word("spread")
            .Int(bareBand)
            .Int(bareSpread)
            .Write();
        Expect(!noAttr->GetAttr() && noAttr->GetPriceField(kPriceField) == 5000,
               "no attributes: a quote all the same");
        ExpectText(noAttr->GetPriceFieldString(&m_format, kPriceField), kNoPriceText,
                   "no attributes: price text");
        ExpectText(noAttr->GetAttrFieldString(kIdentifier, 0, -1), kUndefinedText,
                   "no attributes: identifier");
        Expect(noAttr->GetAttrField(112) == kMissingValue && noAttr->GetDecimalPoint() == 0 &&
                   bareBand == 1 && bareSpread == -5,
               "no attributes: field, decimals, spread");
        ExpectText(noAttr->GetPriceDiffString(&m_format, 5000, 4900), kNoPriceText,
                   "no attributes: change");
        bare.Close();
    }

    // Values 0 and -1: 6505 has no high yet, and does not publish field 5.
    void MissingFieldValues() {
        // Registered by CheckStockkey in Watchlist and bound, but without a window of its own. The
        // pointer belongs to the pool and is just looked at here.
        CStockKey2* fund = m_pool.GetPoolStockKey("6505");
        // A published value of -1 gives kMissingVolume and not -1.0, so a caller can tell a field
        // that is not published from a missing quote, which gives kNoQuoteVolume.
        const double unpublishedVolume = fund->GetVolumeField(kUnpublishedField);
        CLine("missing values 0 and -1 high")
            .Int(fund->GetField(kHighField))
            .Int(fund->GetPriceField(kHighField))
            .Quoted(fund->GetPriceFieldString(&m_format, kHighField))
            .Word("unpublished")
            .Int(fund->GetField(kUnpublishedField))
            .Int(fund->GetPriceField(kUnpublishedField))
            .Quoted(fund->GetFieldString(&m_format, kUnpublishedField, 0, 0))
            .Int(WholeVolume(unpublishedVolume))
            .Quoted(fund->GetVolumeFieldString(&m_format, kUnpublishedField, 0, 0))
            .Write();
        // The plain field hands back the 0 as it is, while the price reading turns it into
        // kMissingValue: a price of 0 counts as no price.
        Expect(fund->GetField(kHighField) == 0 && fund->GetPriceField(kHighField) == kMissingValue,
               "value 0: no price");
        ExpectText(fund->GetPriceFieldString(&m_format, kHighField), kNoPriceText,
                   "value 0: price text");
        Expect(fund->GetField(kUnpublishedField) == -1 &&
                   fund->GetPriceField(kUnpublishedField) == kMissingValue &&
                   unpublishedVolume == kMissingVolume,
               "value -1: field, price, volume");
        // The plain field text writes "-1", whereas the volume text for the same field is empty.
        ExpectText(fund->GetFieldString(&m_format, kUnpublishedField, 0, 0), "-1",
                   "value -1: field text");
        Expect(fund->GetVolumeFieldString(&m_format, kUnpublishedField, 0, 0).IsEmpty(),
               "value -1: volume text");
    }

    // No format helper, and attributes that do not exist.
    void MissingWithoutHelper() {
        // Uses 2330, which has key, quote and attributes, so the missing helper is the one thing
        // that can empty the quote texts.
        CStockKey2* key = m_quote->Key();
        int helperless = -5;
        const LONG helperlessBand = key->FindSpread(nullptr, 59850, &helperless);
        // The same stock key was painted earlier with m_format. If it had kept that helper and
        // used it in place of the null one, the number of calls would rise; it must stay the same.
        const int calls = m_format.Calls();
        CLine("missing no format helper texts")
            .Quoted(key->GetPriceFieldString(nullptr, kPriceField))
            .Quoted(key->GetVolumeFieldString(nullptr, kVolumeField, 0, 0))
            .Quoted(key->GetFieldString(nullptr, kPriceField, 0, 0))
            .Quoted(key->GetPriceDiffString(nullptr, 2, 1))
            .Quoted(key->GetTickFieldString(nullptr, kTrades, kLastRecord, kPriceColumn, 0, 0))
            .Quoted(key->GetTickPriceFieldString(nullptr, kTrades, kLastRecord, kPriceColumn, 0, 0))
            .Quoted(
                key->GetTickVolumeFieldString(nullptr, kTrades, kLastRecord, kVolumeColumn, 0, 0))
            .Word("spread")
            .Int(helperlessBand)
            .Int(helperless)
            .Word("other attribute")
            .Int(key->GetAttrField(113))
            .Quoted(key->GetAttrFieldString(3, 0, -1))
            .Write();
        Expect(key->GetPriceFieldString(nullptr, kPriceField).IsEmpty() &&
                   key->GetVolumeFieldString(nullptr, kVolumeField, 0, 0).IsEmpty() &&
                   key->GetTickPriceFieldString(nullptr, kTrades, kLastRecord, kPriceColumn, 0, 0)
                       .IsEmpty(),
               "no format helper: empty texts");
        // The change is the exception among the quote texts: it gives "--" without a helper, where
        // price and volume give empty texts.
        ExpectText(key->GetPriceDiffString(nullptr, 2, 1), kNoPriceText,
                   "no format helper: change");
        Expect(helperlessBand == 1 && helperless == -5, "no format helper: spread untouched");
        ExpectInt(m_format.Calls() - calls, 0, "no format helper: the helper is not called");
        ExpectInt(key->GetAttrField(113), kMissingValue, "attribute field 113");
        ExpectText(key->GetAttrFieldString(3, 0, -1), kUndefinedText, "attribute text kind 3");
    }

    void GroupMessage() {
        // Brings 2454 back so that two symbols of group 7 are registered. The window is left open
        // for UnusedStore, which closes it.
        m_beta = new host::CQuoteWindow(m_pool, "2454");
        // Changes the name at the service but keeps group 7. The registered stock key must go on
        // showing "Alpha Semi" until it is bound again, which is read before the message is sent.
        m_service.Relist("2330", "Alpha Semiconductor", 7);
        const bool oldName =
            host::SameText(m_quote->Key()->GetAttrFieldString(kName, 0, -1), "Alpha Semi");
        // Bind counts are taken beforehand for members and non-members of the group, so the
        // message can be seen to bind 2330 and 2454 once more and to leave TXFM and 6505 alone.
        const int alpha = m_service.BindsOf("2330"), beta = m_service.BindsOf("2454");
        const int future = m_service.BindsOf("TXFM"), delta = m_service.BindsOf("6505");

        CPayload group;
        group.Put16(7);
        const LONG byGroup = m_pool.DoZQSDataNotify(VUZorodir::kRenewByAttribute, group.Address());
        const CString name = m_quote->Key()->GetAttrFieldString(kName, 0, -1);
        CLine("message 1 group 7 handled")
            .Int(byGroup)
            .Word("renewed")
            .Int(m_service.BindsOf("2330") - alpha)
            .Int(m_service.BindsOf("2454") - beta)
            .Int(m_service.BindsOf("TXFM") - future)
            .Int(m_service.BindsOf("6505") - delta)
            .Word("name")
            .Quoted(name)
            .Word("uses")
            .Int(UsesOf("2330"))
            .Write();
        Expect(oldName, "a bound key keeps the attributes it was bound with");
        ExpectInt(byGroup, 1, "message 1 handled");
        Expect(m_service.BindsOf("2330") == alpha + 1 && m_service.BindsOf("2454") == beta + 1 &&
                   m_service.BindsOf("TXFM") == future && m_service.BindsOf("6505") == delta,
               "message 1 renews the group's symbols only");
        ExpectText(name, "Alpha Semiconductor", "2330's name after the renewal");
        // The windows hold the same stock key before and after; a renewal replaces what is behind
        // it, not the entry, so the count stays at 2.
        ExpectInt(UsesOf("2330"), 2, "a renewal keeps the uses");
    }

    void ListedMessage() {
        const int cement = m_service.BindsOf("1101");
        const int delta = m_service.BindsOf("6505");
        CPayload listed;
        // The count comes first as 32 bits, followed by that many records of fixed width. It has
        // to match the three PutSymbol calls below.
        listed.Put32(3);
        listed.PutSymbol("6505");
        // The blanks belong to the record as sent, and the pool has to trim them to find "1101".
        // 8888 is not registered: it is skipped, and the message still counts as handled.
        listed.PutSymbol("1101   ");
        listed.PutSymbol("8888");
        const LONG byList = m_pool.DoZQSDataNotify(VUZorodir::kRenewListed, listed.Address());
        CLine("message 2 \"6505\" \"1101   \" \"8888\" handled")
            .Int(byList)
            .Word("renewed")
            .Int(m_service.BindsOf("6505") - delta)
            .Int(m_service.BindsOf("1101") - cement)
            .Word("8888 registered")
            .YesNo(Registered("8888"))
            .Write();
        ExpectInt(byList, 1, "message 2 handled");
        Expect(m_service.BindsOf("6505") == delta + 1 && m_service.BindsOf("1101") == cement + 1,
               "message 2 renews the listed symbols, trailing blanks trimmed");
        Expect(!Registered("8888"), "message 2 registers nothing");
    }

    void OtherMessagesAndRenewals() {
        // The group payload is a proper message 1. Sent under number 3 it must be refused for its
        // number, since its content is fine.
        CPayload none, tooMany, group;
        group.Put16(7);
        none.Put32(0);
        // One record more than allowed, and the loop below, which runs up to and including the
        // maximum, really supplies them all. The refusal is therefore due to the count and not to
        // missing data.
        tooMany.Put32(VUZorodir::kListedMaxRecords + 1);
        for (int i = 0; i <= VUZorodir::kListedMaxRecords; ++i)
            tooMany.PutSymbol("2330");
        const LONG empty = m_pool.DoZQSDataNotify(VUZorodir::kRenewListed, none.Address());
        const LONG many = m_pool.DoZQSDataNotify(VUZorodir::kRenewListed, tooMany.Address());
        const LONG other = m_pool.DoZQSDataNotify(3, group.Address());
        const LONG missing = m_pool.DoZQSDataNotify(VUZorodir::kRenewListed, 0);
        // Taken after the four refused messages, so that the difference measures the direct
        // renewal alone.
        const int future = m_service.BindsOf("TXFM");
        const bool renewed = m_pool.RenewPoolStockKey("TXFM");
        const bool unregistered = m_pool.RenewPoolStockKey("7777");
        CLine("messages not handled count 0:")
            .Int(empty)
            .Word("count 11:")
            .Int(many)
            .Word("message 3:")
            .Int(other)
            .Word("no payload:")
            .Int(missing)
            .Word("renew TXFM")
            .YesNo(renewed)
            .Word("7777")
            .YesNo(unregistered)
            .Write();
        Expect(empty == 0 && many == 0 && other == 0 && missing == 0,
               "messages out of range are not handled");
        Expect(renewed && m_service.BindsOf("TXFM") == future + 1, "RenewPoolStockKey binds anew");
        Expect(!unregistered, "an unregistered symbol is not renewed");
    }

    void UnusedStore() {
        // A maximum of 0 gives up whatever earlier steps left in the store, so the references
        // outstanding now belong to entries in use. The 2 set next leaves room for 2454 and 1101,
        // which wait in the store at the same time further down.
        m_pool.SetMaxUnusedPoolSize(0);
        const int emptied = m_service.Outstanding();
        m_pool.SetMaxUnusedPoolSize(2);
        const int storeMax = m_pool.GetMaxUnusedPoolSize();

        const int beta = m_service.BindsOf("2454");
        m_beta->Close();
        delete m_beta;
        m_beta = nullptr;
        // The number of references has not dropped although 2454 has left the registry: its stock
        // key moved to the store and still holds them.
        const bool stored = m_service.Outstanding() == emptied && !Registered("2454");
        {
            host::CQuoteWindow again(m_pool, "2454");
            Expect(again.IsOpen(), "2454 opens again");
            again.Close();
        }
        // No further bind means the window got the stored key. The window has been closed again by
        // now, so the key is back in the store for the last part of this step.
        const bool fromStore = m_service.BindsOf("2454") == beta;

        const int cement = m_service.BindsOf("1101");
        // 1101 was added as a kept symbol, so with its only use given back it stays registered at
        // 0 uses. An entry that is not kept, such as 2454 above, leaves the registry at that
        // point.
        m_pool.DelPoolStockKey("1101");
        const bool keptEntry = Registered("1101") && UsesOf("1101") == 0;
        // Takes out entries without a use: 1101 goes to the store, while 1102 still has its use
        // and stays.
        m_pool.ReclaimPoolStockKey();
        const bool reclaimed = !Registered("1101") && Registered("1102");
        // Comes back from the store without a bind, again as a kept symbol and with one use, which
        // is the state the step found it in.
        m_pool.AddPoolStockKey("1101", true, false);
        const bool takenBack = Registered("1101") && m_service.BindsOf("1101") == cement;

        // With 1101 taken back, 2454 is the one stock key left in the store, so the drop in
        // references is its alone.
        const int full = m_service.Outstanding();
        m_pool.SetMaxUnusedPoolSize(0);
        const int givenBack = full - m_service.Outstanding();
        // Back to the maximum of the start. CopiedManagers reckons with this 4, and InsideCalls
        // expects it to be unchanged.
        m_pool.SetMaxUnusedPoolSize(4);
        CLine("store max")
            .Int(storeMax)
            .Word("closed 2454 stored")
            .YesNo(stored)
            .Word("reopened from store")
            .YesNo(fromStore)
            .Word("kept 1101 stays")
            .YesNo(keptEntry)
            .Word("reclaimed")
            .YesNo(reclaimed)
            .Word("taken back")
            .YesNo(takenBack)
            .Word("emptied references")
            .Int(givenBack)
            .Write();
        ExpectInt(storeMax, 2, "the store's new maximum");
        Expect(stored && fromStore, "a closed symbol waits in the store and comes back unbound");
        Expect(keptEntry && reclaimed && takenBack, "a kept entry: stays, reclaimed, taken back");
        // 2454's stock key waited in the store with its key and its quote.
        ExpectInt(givenBack, 2, "emptying the store gives back its stock key's references");
    }

    void Lookups() {
        CStockKey2* future = m_pool.GetPoolStockKey("TXFM");
        CStockKey2* alpha = m_pool.GetPoolStockKey("2330");
        const bool byFuture = future && m_pool.Search("Index Future") == future;
        const bool byAlpha = alpha && m_pool.Search("Alpha Semiconductor") == alpha;
        // The name from before the renewal finds nothing, which also shows that the start of a
        // name is not enough: "Alpha Semiconductor" begins with it.
        const bool byOldName = m_pool.Search("Alpha Semi") != nullptr;
        const bool byNobody = m_pool.Search("Nobody") != nullptr;
        const bool emptyAdd = m_pool.AddPoolStockKey("", false, false);
        // An empty symbol is refused when given back, whereas an unregistered one below is
        // answered with true though there is nothing to give back. The result therefore does not
        // tell whether a use was dropped.
        const bool emptyDel = m_pool.DelPoolStockKey("");
        const bool unregisteredDel = m_pool.DelPoolStockKey("7777");
        CLine("search \"Index Future\"")
            .YesNo(byFuture)
            .Word("\"Alpha Semiconductor\"")
            .YesNo(byAlpha)
            .Word("\"Alpha Semi\"")
            .YesNo(byOldName)
            .Word("\"Nobody\"")
            .YesNo(byNobody)
            .Word("uses")
            .Int(m_pool.UseCount(future))
            .Int(m_pool.UseCount(alpha))
            .Word("empty symbol")
            .YesNo(emptyAdd)
            .YesNo(emptyDel)
            .Word("unregistered")
            .YesNo(unregisteredDel)
            .Write();
        Expect(byFuture && byAlpha && !byOldName && !byNobody, "Search by name");
        // Finding a stock key by name takes no use: after the searches the counts are still 1 and
        // 2.
        Expect(m_pool.UseCount(future) == 1 && m_pool.UseCount(alpha) == 2, "UseCount");
        Expect(!emptyAdd && !emptyDel && unregisteredDel, "empty and unregistered symbols");
    }

    // Uses a stock key outside the pool: its own bind, its copies and its rebinding. The
    // references are counted against the number at the start of the step, since the pool holds
    // some of its own all the while.
    void OwnStockKey() {
        const int outstanding = m_service.Outstanding();
        CStockKey2 own;
        const bool withoutService = own.Create(nullptr, "2330", false);
        const bool unbound = own.GetAttr() == nullptr;
        const bool created = own.Create(&m_service, "2330", false);
        const bool quoted = own.UpdateQuote();
        const bool subscribed = own.RefTickID(kTrades);
        // The key is new but the service is not: it binds to the quote that the last trade in
        // ChartWindow left, 60050, which reads "600.50".
        const CString price = own.GetPriceFieldString(&m_format, kPriceField);
        CLine("own stock key 2330 without service")
            .YesNo(withoutService)
            .Word("created")
            .YesNo(created)
            .Word("quote")
            .YesNo(quoted)
            .Word("ticks")
            .YesNo(subscribed)
            .Word("price")
            .Quoted(price)
            .Write();
        Expect(!withoutService && unbound, "no stock key without a service");
        Expect(created && quoted && subscribed, "the host's own stock key binds");
        ExpectText(price, "600.50", "the own stock key's price");

        bool copiesAgree = false, copyAfterRelease = false;
        {
            // The block ends the copies before the references are counted. One copy is constructed
            // and the other assigned to an existing object, so both ways of copying are covered.
            CStockKey2 copy(own);
            CStockKey2 assigned;
            assigned = own;
            copiesAgree =
                host::SameText(copy.GetPriceFieldString(&m_format, kPriceField), "600.50") &&
                host::SameText(assigned.GetAttrFieldString(kName, 0, -1), "Alpha Semiconductor") &&
                copy.GetTickSize(kTrades) == own.GetTickSize(kTrades);
            // The original lets go while two copies live on. They must still answer with ticks,
            // price and decimals, so Release gives up this object's share and not the references
            // themselves.
            own.Release();
            copyAfterRelease = copy.GetTickSize(kTrades) > 0 &&
                               copy.GetPriceField(kPriceField) == 60050 &&
                               assigned.GetDecimalPoint() == 2;
        }
        const bool released = own.GetAttr() == nullptr;
        // Read after the block, when the original has been released and both copies are gone.
        // Inside the block the references would still be out.
        const bool balanced = m_service.Outstanding() == outstanding;
        CLine("own stock key copies agree")
            .YesNo(copiesAgree)
            .Word("answer after release")
            .YesNo(copyAfterRelease)
            .Word("released")
            .YesNo(released)
            .Word("references given back")
            .YesNo(balanced)
            .Write();
        Expect(copiesAgree && copyAfterRelease, "copies of a stock key share its references");
        Expect(released && balanced, "the last copy gives every reference back");

        VUZorodir::IStockKey* serviceKey = m_service.GetStockKey("0050");
        const bool wraps = own.Create(serviceKey) == &own;
        // The cast gives the null a type, so the overload that takes a service key is called. It
        // must answer null and leave the stock key unbound, although it wrapped 0050 a moment
        // before.
        const bool nothing = own.Create(static_cast<VUZorodir::IStockKey*>(nullptr)) == nullptr;
        const bool stored = own.GetAttr() != nullptr;
        // Gives back the reference that GetStockKey handed to this step. Create did not take it
        // over, so leaving this out would show in CheckBooks as a reference outstanding.
        serviceKey->Release();
        // An unknown symbol is no failure: Create answers true, and the missing attribute record
        // alone shows that nothing was bound. Callers that need a bound key have to look at more
        // than the result.
        const bool unknown = own.Create(&m_service, "9999", false) && own.GetAttr() == nullptr;
        const bool rebound = own.Create(&m_service, "6505", false) &&
                             host::SameText(own.GetAttrFieldString(kIdentifier, 7, -1), "6505");
        CLine("own stock key from a service key")
            .YesNo(wraps)
            .Word("from none")
            .YesNo(nothing)
            .Word("kept")
            .YesNo(stored)
            .Word("unknown symbol unbound")
            .YesNo(unknown)
            .Word("rebound")
            .YesNo(rebound)
            .Write();
        Expect(wraps && nothing && !stored, "Create(IStockKey*) gives the stock key, keeps none");
        Expect(unknown && rebound, "the own stock key binds anew");
    }

    void CopiedManagers() {
        const int outstanding = m_service.Outstanding();
        CStockKey2* alpha = m_pool.GetPoolStockKey("2330");
        // Managers on the heap: three of them would fill a stack frame.
        CStockkeyPoolMgr2* copy = new CStockkeyPoolMgr2(m_pool);
        // The same pointer means that the copy holds the same stock key and has not bound one of
        // its own.
        const bool shares = copy->GetPoolStockKey("2330") == alpha;
        // The copy has the entries but no service, so adding a new symbol fails until Init is
        // called on it.
        const bool withoutService = copy->AddPoolStockKey("2603", false, false);
        copy->Init(&m_service);
        CStockkeyPoolMgr2* other = new CStockkeyPoolMgr2(8);
        other->Init(&m_service);
        const bool added = other->AddPoolStockKey("2603", false, false);
        // After this, other holds the entries copied from m_pool, and copy holds 2603.
        other->swap(*copy);
        const bool swapped = other->GetPoolStockKey("2330") == alpha &&
                             copy->GetPoolStockKey("2603") != nullptr &&
                             copy->GetPoolStockKey("2330") == nullptr;
        // Packs both maxima into one number so that one check covers them: other now has the 4 of
        // the copied pool and copy the 8, giving 4 * 10 + 8 = 48. Without the exchange it would be
        // 84.
        const int storeMaxes = other->GetMaxUnusedPoolSize() * 10 + copy->GetMaxUnusedPoolSize();
        CStockkeyPoolMgr2* assigned = new CStockkeyPoolMgr2();
        const int defaultMax = assigned->GetMaxUnusedPoolSize();
        *assigned = *copy;
        // Sharing has to stay between the two managers concerned: m_pool must not learn of 2603
        // through a manager that was once its copy.
        const bool assignedShares =
            assigned->GetPoolStockKey("2603") == copy->GetPoolStockKey("2603") &&
            !m_pool.GetPoolStockKey("2603");
        delete assigned;
        delete other;
        delete copy;
        // Taken after the three managers are deleted. The shared entries must neither have lost
        // references nor kept any, and 2330 must still be the same stock key in m_pool.
        const bool balanced = m_service.Outstanding() == outstanding;
        CLine("managers copy shares")
            .YesNo(shares)
            .Word("copy without service")
            .YesNo(withoutService)
            .Word("other")
            .YesNo(added)
            .Word("swapped")
            .YesNo(swapped)
            .Word("stores")
            .Int(storeMaxes)
            .Word("default")
            .Int(defaultMax)
            .Word("assigned shares")
            .YesNo(assignedShares)
            .Word("balanced")
            .YesNo(balanced)
            .Write();
        Expect(shares && !withoutService, "a copy shares the entries, not the service");
        Expect(added && swapped, "swap exchanges the registries");
        ExpectInt(storeMaxes, 48, "swap exchanges the unused stores");
        ExpectInt(defaultMax, 0, "the default unused store keeps nothing");
        Expect(assignedShares, "assignment shares the source's entries");
        Expect(balanced && m_pool.GetPoolStockKey("2330") == alpha,
               "copies go without touching the pool's entries");
    }

    // Arms a callback at a point in the service, starts an outer call that passes that point, and
    // then checks both what the callback was told and that the outer call still did its work. Uses
    // given by the outer calls are given back, so 2330 ends with the two uses it had.
    void InsideCalls() {
        const LONG uses = UsesOf("2330");
        // Compared twice: unchanged after the pool call, where the renewal of TXFM was refused,
        // and one higher after the stock key's call, where it went through.
        const int future = m_service.BindsOf("TXFM");
        CInsidePoolCall pool(m_pool);
        m_service.CallBackAt(host::CallPoint::kQuoteUpdate, &pool);
        // 2330 is already registered, so this adds a use and refreshes the quote, which is where
        // the callback comes in. Its uses go from 2 to 3 by this call alone, and the
        // DelPoolStockKey below takes that back.
        const bool outer = m_pool.AddPoolStockKey("2330", false, false);
        CLine("inside a pool call ran")
            .YesNo(pool.ran)
            .Word("add")
            .YesNo(pool.added)
            .Word("give back")
            .YesNo(pool.given)
            .Word("renew")
            .YesNo(pool.renewed)
            .Word("message")
            .Int(pool.notified)
            .Word("store max")
            .Int(pool.storeMax)
            .Word("subscribe")
            .YesNo(pool.subscribed)
            .Write();
        CLine("inside a pool call answered get")
            .YesNo(pool.found)
            .Word("uses")
            .Int(pool.uses)
            .Word("search")
            .YesNo(pool.searched)
            .Word("price")
            .Int(pool.price)
            .Word("outer add")
            .YesNo(outer)
            .Word("uses after")
            .Int(UsesOf("2330"))
            .Write();
        Expect(pool.ran, "the service called back inside the pool call");
        Expect(!pool.added && !pool.given && !pool.renewed && pool.notified == 0 &&
                   !pool.subscribed,
               "changes from inside a pool call are refused");
        ExpectInt(pool.storeMax, 4, "the store's maximum is unchanged from inside a pool call");
        Expect(pool.found && pool.searched && pool.price == 60050,
               "readings from inside a pool call are answered");
        Expect(outer && UsesOf("2330") == uses + 1 && !Registered("2603") &&
                   m_service.BindsOf("TXFM") == future,
               "the outer call alone took effect");
        m_pool.DelPoolStockKey("2330");

        CInsideKeyCall key(m_pool);
        m_service.CallBackAt(host::CallPoint::kQuoteUpdate, &key);
        // Called on the stock key and not through the pool. That is the difference from the first
        // part: now just this key is busy, and the pool is free for the others.
        const bool notified = m_pool.GetPoolStockKey("2330")->OnSymbolQuoteNotify();
        CLine("inside a stock key call ran")
            .YesNo(key.ran)
            .Word("renew own")
            .YesNo(key.renewedOwn)
            .Word("renew other")
            .YesNo(key.renewedOther)
            .Word("kept after clear")
            .YesNo(key.kept)
            .Word("subscribe")
            .YesNo(key.subscribed)
            .Word("outer")
            .YesNo(notified)
            .Write();
        Expect(key.ran && notified, "the service called back inside the stock key's call");
        Expect(!key.renewedOwn && key.kept && !key.subscribed,
               "changes that would let go of the stock key under way are refused");
        Expect(key.renewedOther && m_service.BindsOf("TXFM") == future + 1,
               "another symbol is renewed from inside the stock key's call");

        CInsideBind bind(m_pool);
        m_service.CallBackAt(host::CallPoint::kBind, &bind);
        // 2603 has not been in this pool or its store before, so it has to be bound, and the
        // callback at the bind is reached.
        const bool bound = m_pool.AddPoolStockKey("2603", false, false);
        CLine("inside a bind ran")
            .YesNo(bind.ran)
            .Word("add")
            .YesNo(bind.added)
            .Word("give back")
            .YesNo(bind.given)
            .Word("uses")
            .Int(bind.uses)
            .Word("outer")
            .YesNo(bound)
            .Word("0050 registered")
            .YesNo(Registered("0050"))
            .Write();
        Expect(bind.ran && bound, "the service called back inside the bind");
        Expect(!bind.added && !bind.given && !Registered("0050"),
               "changes from inside a bind are refused");
        ExpectInt(bind.uses, uses, "readings from inside a bind are answered");
        m_pool.DelPoolStockKey("2603");
    }

    // Closes the three quote windows before the pool is cleared, since the windows work with
    // m_pool.
    void TearDown() {
        m_quoteAgain->Close();
        m_quote->Close();
        m_future->Close();
        delete m_quoteAgain;
        delete m_quote;
        delete m_future;
        m_quoteAgain = m_quote = m_future = nullptr;
        // Asked before the clearing, so it shows that closing the windows was enough to remove
        // 2330 and TXFM.
        const bool closed = !Registered("2330") && !Registered("TXFM");
        // Removes what no window would give back: the kept symbols 1101 and 1102, and 6505 and
        // 9999, which CheckStockkey registered in Watchlist.
        m_pool.ClearPoolStockKey();
        const bool cleared = !Registered("1101") && !Registered("6505") && !Registered("9999") &&
                             m_pool.Search("Index Future") == nullptr;
        CLine("tear-down windows closed").YesNo(closed).Word("pool cleared").YesNo(cleared).Write();
        Expect(closed && cleared, "the pool is empty at the end");
    }

    // The service and the format helper are borrowed and must outlive the session. HostMain
    // declares them first and deletes the session before it looks at either.
    host::CService& m_service;
    host::CHostFormat& m_format;
    CStockkeyPoolMgr2 m_pool;
    host::CQuoteWindow* m_quote;
    host::CQuoteWindow* m_quoteAgain;
    host::CQuoteWindow* m_future;
    // The tick and chart windows exist from TickWindows and ChartWindow until CloseSeries; outside
    // that span the pointers are null.
    host::CTickWindow* m_trades;
    host::CTickWindow* m_bids;
    host::CChartWindow* m_chart;
    host::CQuoteWindow* m_beta;
};

// The service's books catch what they are meant to: a reference given back twice.
bool LedgerCatchesDoubleRelease() {
    // A service of its own, so the fault caused here on purpose does not appear in the ledger that
    // CheckBooks requires to be without faults.
    host::CService probe;
    VUZorodir::IStockKey* key = probe.GetStockKey("2330");
    key->Release();
    // The second release must be counted as one fault and must not push the outstanding references
    // below 0. The key can still be called because the service has its own hold on it until Close.
    key->Release();
    const bool caught = probe.Ledger().faults == 1 && probe.Outstanding() == 0;
    probe.Close();
    return caught && probe.Ledger().alive == 0;
}

// Every reference the session took is back, and the service's objects end with its holds.
void CheckBooks(host::CService& service, const host::CHostFormat& format) {
    // A reference to the live ledger and not a copy, so the last check sees the count of living
    // objects as it stands after Close.
    const host::CLedger& ledger = service.Ledger();
    CLine("service handed out")
        .Int(ledger.handed)
        .Word("given back")
        .Int(ledger.returned)
        .Word("outstanding")
        .Int(service.Outstanding())
        .Word("faults")
        .Int(ledger.faults)
        .Word("binds")
        .Int(ledger.binds)
        .Word("format faults")
        .Int(format.Faults())
        .Write();
    // Expects the session and its pool to be deleted already. With the pool still there, stock
    // keys waiting in its store could count as outstanding.
    ExpectInt(service.Outstanding(), 0, "references outstanding after tear-down");
    ExpectInt(ledger.faults, 0, "service faults");
    ExpectInt(format.Faults(), 0, "format helper faults");
    ExpectInt(service.KDataRefs(), 0, "K-line references left at the service");
    // The service's own holds keep its objects alive, so the count of living objects can reach 0
    // only after this call.
    service.Close();
    ExpectInt(ledger.alive, 0, "service objects alive once the service let go");
}

} // namespace

int HostMain() {
    host::CService service;
    host::CHostFormat format;
    // On the heap: the pool manager alone is a quarter of a small stack frame.
    CSession* session = new CSession(service, format);
    session->Run();
    // Has to come before CheckBooks: deleting the session destroys the pool manager, and with it
    // goes the last holder of references from the session.
    delete session;
    CheckBooks(service, format);
    Expect(LedgerCatchesDoubleRelease(), "the service's books catch a double release");

    // Read after the last check, so that the failures of CheckBooks and of the double release are
    // counted as well.
    const int failures = host::Failures();
    CLine line("result");
    if (failures == 0)
        line.Word("PASS");
    else
        line.Word("FAIL").Int(failures).Word("checks");
    line.Write();
    return failures == 0 ? 0 : 1;
}
