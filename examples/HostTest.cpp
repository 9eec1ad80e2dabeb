// A host's own tests against the in-memory service, with GoogleTest and the test kit: a
// fixture whose base checks the books while the board is alive and after it is gone, a
// market of the test's own, a scripted refusal, the call log, and quote lists at the
// stand-in proxy. docs/HOST-TESTING.md shows the marked regions, word for word
// (examples/check-docs.py).
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ziDadazAru2.h>

#include "QuoteBoardTest.h"
#include "memservice/MemService.h"
#include "proxy/ProxyRecord.h"

namespace {

// [example: plain]
TEST_F(QuoteBoardTest, ShowsPricesAndGivesEverythingBack) {
    ASSERT_TRUE(board.Open("2330"));
    ASSERT_TRUE(board.Open("2317"));
    EXPECT_EQ(board.Price("2330"), "598.50");
    EXPECT_EQ(board.Price("2317"), "--"); // no price to show
    board.Close("2330");
    board.Close("2317");
} // TearDown checks the books with the board still alive; the base checks them again after
// [end]

// [example: refusal]
TEST_F(QuoteBoardTest, OpenFailsCleanlyWhenTheServiceRefusesTicks) {
    service.Refuse(zimem::Op::AddTickRef); // the next AddTickRef fails, for any symbol
    EXPECT_FALSE(board.Open("2330"));
    EXPECT_EQ(service.OutstandingNamed("tick 2330/1"), 0); // no tick object is held
    EXPECT_TRUE(board.Open("2330"));                       // one refusal only
    board.Close("2330");
}
// [end]

TEST_F(QuoteBoardTest, OpenGivesBackATickReferenceThatCameWithoutItsSeries) {
    service.Refuse(zimem::Op::GetTick); // AddTickRef accepted, then no tick object
    EXPECT_FALSE(board.Open("2330"));
    EXPECT_EQ(service.Symbol("2330").mapTickRefs[1], 0); // the reference went back
}

// [example: log]
TEST_F(QuoteBoardTest, ReadsAPriceWithOneFieldCall) {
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

// [example: lists]
// The stand-in proxy keeps its books for the whole process: start each test from nothing.
class WatchlistTest : public QuoteBoardTest {
protected:
    WatchlistTest() { zqproxy::Reset(); }
};

TEST_F(WatchlistTest, RegistersTheListAndEndsIt) {
    const DWORD list = pool.AddQuoteListWithData("2330,2317", false, false);
    ASSERT_NE(list, 0u);
    EXPECT_EQ(zqproxy::Lists(), (std::map<DWORD, std::string>{{list, "2330,2317"}}));
    EXPECT_EQ(board.Price("2330"), "598.50"); // the list's use keeps the stock key

    EXPECT_TRUE(pool.RemoveQuoteListWithData(list));
    EXPECT_TRUE(zqproxy::Lists().empty());
    const std::vector<zqproxy::ProxyCall> calls = zqproxy::Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].strFunction, "ZQAddQuote");
    EXPECT_EQ(calls[1].strFunction, "ZQRemoveQuote");
    EXPECT_EQ(calls[1].nListNumber, list);
}
// [end]

} // namespace
