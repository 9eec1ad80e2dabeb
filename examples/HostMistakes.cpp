// The mistakes hosts make, each written as a host's test would make it, over the test kit.
// Every test here is meant to FAIL, with the message that docs/HOST-TESTING.md shows: the
// examples' build runs each one alone and checks that it fails and what it says
// (expect-failure.cmake). A host's suite has none of these.
#include <gtest/gtest.h>

#include <ziDadazAru2.h>

#include "QuoteBoardTest.h"
#include "memservice/MemService.h"

namespace {

// The board and market of the host's own tests (QuoteBoardTest.h), for its mistakes.
class MistakeTest : public QuoteBoardTest {};

// [example: never-closed]
TEST_F(MistakeTest, WindowNeverCloses) {
    ASSERT_TRUE(board.Open("2330"));
    ASSERT_TRUE(board.Open("2317"));
    board.Close("2317");
} // 2330 is still open: its use, key and quote are left
// [end]

// [example: twice]
TEST_F(MistakeTest, SubscribedTwiceGivenBackOnce) {
    ASSERT_TRUE(board.Open("2330"));                         // RefTickID(1)
    ASSERT_TRUE(pool.GetPoolStockKey("2330")->RefTickID(1)); // a second window's, on the same key
    board.Close("2330");                                     // one UnrefTickID(1)
} // the stock key waits in the unused store, still subscribed to tick series 1
// [end]

// [example: service-first]
TEST_F(MistakeTest, ServiceDestroyedBeforeTheManager) {
    CStockkeyPoolMgr2 other(4);
    zimem::CMemService second; // declared after the manager: destroyed before it
    second.AddSymbol("2454", "MediaTek", 1);
    other.Init(&second);
    ASSERT_TRUE(other.AddPoolStockKey("2454", false, false));
}
// [end]

// [example: refused]
TEST_F(MistakeTest, CloseRefusedInsideACallback) {
    ASSERT_TRUE(board.Open("2317"));
    // The service calls back while 2330 is being bound; the host closes 2317 from there.
    service.CallBack(zimem::Op::GetStockKey, [this] { board.Close("2317"); });
    ASSERT_TRUE(board.Open("2330")); // inside it, DelPoolStockKey("2317") was refused
    board.Close("2330");
}
// [end]

// [example: let-go]
TEST_F(MistakeTest, SeriesLetGoWithItsStockKey) {
    ASSERT_TRUE(board.Open("2330"));
    ASSERT_TRUE(pool.GetPoolStockKey("2330")->AddRefKData(5)); // a chart, never ended
    board.Close("2330");      // the stock key waits in the unused store with K-line data 5
    pool.ClearPoolStockKey(); // and goes before TearDown looks
}
// [end]

} // namespace
