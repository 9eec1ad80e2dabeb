// Renewal with handles alive. The pool gives a renewed entry a new stock key without the
// former one's series; through the layer (Renew, and Notify with messages 1 and 2) the
// handles' series are subscribed again on the new stock key, once each. Around the layer
// (the pool called directly) a handle given back calls nothing on either stock key, and
// Resync takes the series again. The series are checked through the ledger of objects and
// the calls: the renewed-away stock key's Release leaves its AddTickRef counted at the
// service, as the library specifies.
#include <functional>
#include <string>
#include <vector>

#include "tests/HandlesTest.h"

using zihandles::CTickHandle;
using zihandles::Holds;
using zihandles::Reason;
using zimem::Op;

namespace {

class HandlesRenewTest : public HandlesTest {
protected:
    void TearDown() override {
        service.ClearRefusals();
        HandlesTest::TearDown();
    }

    // Whether a tick record passed to the symbol's current stock key reaches tick id 1.
    bool TicksArrive(const char* symbol, std::int32_t value) {
        PassTick(symbol, 1, value);
        return Key(symbol)->GetTickField(1, 0, 0) == value;
    }
};

TEST_F(HandlesRenewTest, RenewalsThroughTheLayerSubscribeTheSeriesAgain) {
    struct Case {
        const char* name;
        std::function<long(zihandles::CPoolHandles&)> renew;
        long result;
    };
    service.Symbol("A").attr.nAttr112 = 7; // B keeps 0
    const std::vector<unsigned char> byAttribute = ByAttribute(7);
    const std::vector<unsigned char> listing = Listing({"A"});
    const Case cases[] = {
        {"Renew", [](zihandles::CPoolHandles& h) { return h.Renew("A") ? 1L : 0L; }, 1},
        {"message 1", [&](zihandles::CPoolHandles& h) { return h.Notify(1, Address(byAttribute)); },
         1},
        {"message 2", [&](zihandles::CPoolHandles& h) { return h.Notify(2, Address(listing)); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window a(handles(), "A");
        CTickHandle five = handles().Subscribe("A", 5);
        Window b(handles(), "B");
        CStockKey2* keyA = Key("A");
        CStockKey2* keyB = Key("B");
        const long addedTicks = service.Calls(Op::AddTickRef);
        const long addedBars = service.Calls(Op::AddKDataRef);
        const long removedTicks = service.Calls(Op::RemoveTickRef);
        const long removedBars = service.Calls(Op::RemoveKDataRef);

        EXPECT_EQ(c.renew(handles()), c.result);
        EXPECT_NE(Key("A"), keyA);
        EXPECT_EQ(Key("B"), keyB);
        // A's two tick series and its K-line data, once each on the new stock key; B's none.
        EXPECT_EQ(service.Calls(Op::AddTickRef), addedTicks + 2);
        EXPECT_EQ(service.Calls(Op::AddKDataRef), addedBars + 1);
        EXPECT_EQ(service.Calls(Op::RemoveTickRef), removedTicks);
        EXPECT_EQ(service.Calls(Op::RemoveKDataRef), removedBars + 1); // the former's Release
        EXPECT_EQ(service.OutstandingNamed("tick A/1"), 1);
        EXPECT_EQ(service.OutstandingNamed("tick A/5"), 1);
        EXPECT_EQ(service.OutstandingNamed("kdata A/5"), 1);
        EXPECT_TRUE(a.ticks.Subscribed() && five.Subscribed() && a.bars.Subscribed());
        EXPECT_EQ(a.ticks.StockKey(), Key("A"));
        EXPECT_TRUE(TicksArrive("A", 810));
        EXPECT_EQ(Uses("A"), 1);

        a.Close();
        five.Reset();
        EXPECT_EQ(service.Calls(Op::RemoveTickRef), removedTicks + 2);
        EXPECT_EQ(service.OutstandingNamed("tick A/1"), 0);
        EXPECT_EQ(service.OutstandingNamed("kdata A/5"), 0);
        b.Close();
        EXPECT_EQ(service.Outstanding(), 0) << service.Report();
    }
}

// Message 2 naming a symbol twice renews it twice; the second stock key may take the address
// the first one had, so the layer hands the pool one record at a time and sees each.
TEST_F(HandlesRenewTest, ASymbolNamedTwiceInOneMessageIsSubscribedOnItsLastStockKey) {
    Window a(handles(), "A");
    Window b(handles(), "B");
    const long added = service.Calls(Op::AddTickRef);
    const std::vector<unsigned char> listing = Listing({"A", "B", "A"});
    EXPECT_EQ(handles().Notify(2, Address(listing)), 1);
    EXPECT_EQ(service.Calls(Op::AddTickRef), added + 3); // one per renewal
    EXPECT_TRUE(a.ticks.Subscribed() && b.ticks.Subscribed());
    EXPECT_TRUE(TicksArrive("A", 860));
    EXPECT_TRUE(TicksArrive("B", 870));
    EXPECT_EQ(service.OutstandingNamed("tick A/1"), 1);
    // Out of range, the message goes to the pool whole, which refuses it.
    const std::vector<unsigned char> none = {0, 0, 0, 0};
    EXPECT_EQ(handles().Notify(2, Address(none)), 0);
    EXPECT_EQ(handles().Notify(2, 0), 0);
}

TEST_F(HandlesRenewTest, ARenewalThatRenewsNothingCallsNothing) {
    Window a(handles(), "A");
    const long added = service.Calls(Op::AddTickRef);
    CStockKey2* key = Key("A");
    EXPECT_FALSE(handles().Renew("C")); // not registered
    const std::vector<unsigned char> byAttribute = ByAttribute(9);
    EXPECT_EQ(handles().Notify(1, Address(byAttribute)), 1);
    EXPECT_EQ(handles().Notify(3, Address(byAttribute)), 0);
    EXPECT_EQ(Key("A"), key);
    EXPECT_EQ(service.Calls(Op::AddTickRef), added);
    EXPECT_TRUE(a.ticks.Subscribed());
}

// Renewed on the pool itself: the handles' series went with the former stock key. Given back
// before Resync, they call nothing: the former stock key is gone and the new one never took
// them; the ledger stays balanced.
TEST_F(HandlesRenewTest, AHandleGivenBackAfterARenewalAroundTheLayerCallsNothing) {
    Window a(handles(), "A");
    ASSERT_TRUE(pool().RenewPoolStockKey("A"));
    EXPECT_FALSE(a.ticks.Subscribed());
    EXPECT_FALSE(handles().Subscribed("A", Holds::kKData, 5));
    const long removedTicks = service.Calls(Op::RemoveTickRef);
    const long removedBars = service.Calls(Op::RemoveKDataRef);
    a.Close();
    EXPECT_EQ(service.Calls(Op::RemoveTickRef), removedTicks);
    EXPECT_EQ(service.Calls(Op::RemoveKDataRef), removedBars);
    EXPECT_TRUE(service.Faults().empty()) << service.Report();
}

TEST_F(HandlesRenewTest, ResyncTakesTheSeriesRenewedAroundTheLayer) {
    Window a(handles(), "A");
    const std::vector<unsigned char> listing = Listing({"A"});
    ASSERT_EQ(pool().DoZQSDataNotify(2, Address(listing)), 1);
    EXPECT_FALSE(TicksArrive("A", 820)); // the new stock key has no series
    const long added = service.Calls(Op::AddTickRef);
    EXPECT_EQ(handles().Resync(), 0);
    EXPECT_EQ(service.Calls(Op::AddTickRef), added + 1);
    EXPECT_TRUE(a.ticks.Subscribed() && a.bars.Subscribed());
    EXPECT_TRUE(TicksArrive("A", 830));
    EXPECT_EQ(handles().Resync(), 0); // nothing more to take
    EXPECT_EQ(service.Calls(Op::AddTickRef), added + 1);
}

// A renewal through the layer after one around it: the layer compares the stock key before
// and after its own call, not with the one it remembers, whose address the newest stock key
// may have taken.
TEST_F(HandlesRenewTest, ARenewalThroughTheLayerAfterOneAroundItSubscribesAgain) {
    Window a(handles(), "A");
    ASSERT_TRUE(pool().RenewPoolStockKey("A"));
    EXPECT_TRUE(handles().Renew("A"));
    EXPECT_TRUE(a.ticks.Subscribed() && a.bars.Subscribed());
    EXPECT_TRUE(TicksArrive("A", 850));
    EXPECT_EQ(service.OutstandingNamed("tick A/1"), 1);
}

// The symbol's next series handle notices the renewal and takes the others again too.
TEST_F(HandlesRenewTest, TheNextSeriesHandleNoticesARenewalAroundTheLayer) {
    Window a(handles(), "A");
    ASSERT_TRUE(pool().RenewPoolStockKey("A"));
    const long added = service.Calls(Op::AddTickRef);
    CTickHandle five = handles().Subscribe("A", 5);
    ASSERT_TRUE(five);
    EXPECT_EQ(service.Calls(Op::AddTickRef), added + 2);
    EXPECT_TRUE(a.ticks.Subscribed() && a.bars.Subscribed());
}

// A series the new stock key refuses stays with its handles, not subscribed, until Resync.
TEST_F(HandlesRenewTest, ASeriesTheNewStockKeyRefusesWaitsForResync) {
    Window a(handles(), "A");
    service.Refuse(Op::AddTickRef);
    EXPECT_FALSE(handles().Renew("A"));
    EXPECT_FALSE(a.ticks.Subscribed());
    EXPECT_TRUE(a.bars.Subscribed());
    EXPECT_EQ(handles().Describe(),
              "A: 1 uses for 1 handles; tick 1 x1 lost; K-line 5 x1 subscribed\n");
    EXPECT_EQ(handles().Resync(), 0);
    EXPECT_TRUE(a.ticks.Subscribed());
    EXPECT_TRUE(TicksArrive("A", 840));
    // A share asked for while the series is lost tries it again, and is refused with it.
    service.Refuse(Op::AddTickRef);
    ASSERT_TRUE(pool().RenewPoolStockKey("A"));
    const CTickHandle again = handles().Subscribe("A", 1);
    EXPECT_EQ(again.Why(), Reason::kStockKeyRefused);
    EXPECT_EQ(handles().Holders("A", Holds::kTick, 1), 1);
    EXPECT_FALSE(a.ticks.Subscribed());
    EXPECT_TRUE(a.bars.Subscribed());
    EXPECT_EQ(handles().Resync(), 0);
    EXPECT_TRUE(a.ticks.Subscribed());
}

} // namespace
