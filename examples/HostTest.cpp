// A host's own tests against the in-memory service, with GoogleTest: a fixture that checks
// the ledger at tear-down, a market of the test's own, a scripted refusal, and the call log.
// docs/HOST-TESTING.md shows the marked regions, word for word (examples/check-docs.py).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ziDadazAru2.h>

#include "memservice/MemFormatHelper.h"
#include "memservice/MemService.h"

namespace {

// [example: board]
// The host's code under test: a board that shows symbols with their last price.
class QuoteBoard {
public:
    QuoteBoard(VUZorodir::IVUZorodir* service, VUZorodir::IFormatHelper* format)
        : m_pool(16), m_pFormat(format) {
        m_pool.Init(service);
    }
    // Shows a symbol and subscribes its ticks; false, with nothing kept, when it cannot.
    bool Open(const CString& symbol) {
        if (!m_pool.AddPoolStockKey(symbol, false, false))
            return false;
        if (m_pool.GetPoolStockKey(symbol)->RefTickID(1))
            return true;
        m_pool.DelPoolStockKey(symbol);
        return false;
    }
    void Close(const CString& symbol) {
        if (CStockKey2* key = m_pool.GetPoolStockKey(symbol))
            key->UnrefTickID(1);
        m_pool.DelPoolStockKey(symbol);
    }
    CString Price(const CString& symbol) const {
        CStockKey2* key = m_pool.GetPoolStockKey(symbol);
        return key ? key->GetPriceFieldString(m_pFormat, 1) : CString();
    }

private:
    CStockkeyPoolMgr2 m_pool;
    VUZorodir::IFormatHelper* m_pFormat;
};
// [end]

// [example: fixture]
class QuoteBoardTest : public ::testing::Test {
protected:
    // A market of the test's own: symbols with their attributes and quote fields.
    void SetUp() override {
        service.AddSymbol("2330", "TSMC", 2); // identifier, second text, decimal places
        service.SetQuoteField("2330", 1, 59850);
        service.AddSymbol("2317", "Hon Hai", 2);
        service.SetQuoteField("2317", 1, 0); // no trade yet
    }
    // Every reference handed out came back exactly once, and nothing was called after its
    // release; else the report names what is still held and every fault.
    void TearDown() override { EXPECT_TRUE(service.Balanced()) << service.Report(); }

    // Declared first, so destroyed last: the service outlives everything bound to it.
    zimem::CMemService service;
    zimem::CMemFormatHelper format{&service}; // its calls go into the service's call log
};
// [end]

// [example: plain]
TEST_F(QuoteBoardTest, ShowsPricesAndGivesEverythingBack) {
    QuoteBoard board(&service, &format);
    ASSERT_TRUE(board.Open("2330"));
    ASSERT_TRUE(board.Open("2317"));
    EXPECT_EQ(board.Price("2330"), "598.50");
    EXPECT_EQ(board.Price("2317"), "--"); // no price to show
    board.Close("2330");
    board.Close("2317");
} // the board is gone before TearDown reads the ledger
// [end]

// [example: refusal]
TEST_F(QuoteBoardTest, OpenFailsCleanlyWhenTheServiceRefusesTicks) {
    QuoteBoard board(&service, &format);
    service.Refuse(zimem::Op::AddTickRef); // the next AddTickRef fails, for any symbol
    EXPECT_FALSE(board.Open("2330"));
    EXPECT_EQ(service.OutstandingNamed("tick 2330/1"), 0); // no tick object is held
    EXPECT_TRUE(board.Open("2330"));                       // one refusal only
    board.Close("2330");
}
// [end]

// [example: log]
TEST_F(QuoteBoardTest, ReadsAPriceWithOneFieldCall) {
    QuoteBoard board(&service, &format);
    ASSERT_TRUE(board.Open("2330"));
    service.ClearLog();
    service.EnableLog();
    board.Price("2330");
    const std::vector<std::string> expected = {
        "quote 2330: GetField(1)",
        "key 2330: GetAttr(0)",
        "format: FindSpread(59850)",
        "format: FormatPrice(59850, 10, 2, 5)",
    };
    EXPECT_EQ(service.TakeLog(), expected);
    board.Close("2330");
}
// [end]

} // namespace
