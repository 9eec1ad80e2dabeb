// A window closed from inside a call: the service calls back into the host from inside one
// of its operations, and the host lets a window's handles go. The library refuses the
// give-backs it would make from there; the layer keeps them and makes them later, so no
// use and no series is lost, and no stock key is ended from inside its own call.
#include <functional>
#include <string>
#include <vector>

#include "tests/HandlesTest.h"

using zihandles::CDeferScope;
using zihandles::CSymbolHandle;
using zihandles::CTickHandle;
using zihandles::Holds;
using zihandles::Reason;
using zimem::Op;

namespace {

class HandlesCallBackTest : public HandlesTest {
protected:
    void TearDown() override {
        service.ClearCallBacks();
        service.ClearRefusals();
        HandlesTest::TearDown();
    }

    // Gives `handle` (on A) back, with a callback under the give-back's service call `op`
    // that looks at the handle and lets it go again, as a window's code called from there may.
    template <class Handle> void GiveBackLookingInside(Handle& handle, Op op) {
        ASSERT_TRUE(handle);
        int looked = 0;
        service.CallBack(
            op,
            [&] {
                ++looked;
                EXPECT_FALSE(handle);
                EXPECT_EQ(handle.Why(), Reason::kGivenBack);
                EXPECT_TRUE(handle.Symbol().IsEmpty());
                EXPECT_EQ(handle.StockKey(), nullptr);
                handle.Reset(); // nothing left to give back
            },
            1, "A");
        handle.Reset();
        service.ClearCallBacks();
        EXPECT_EQ(looked, 1);
    }
};

// The host passes a tick to the stock key itself, and the window closes from inside the
// tick object's Update: the stock key refuses UnrefTickID and RemoveRefKData while its own
// call is under way, so both wait, and the window's use stays with the layer to keep the
// stock key alive. They are given back at the layer's next call, or when it is destroyed.
TEST_F(HandlesCallBackTest, AWindowClosedInsideAHostsNotificationIsGivenBackLater) {
    struct Case {
        const char* name;
        std::function<void()> settle;
    };
    const Case cases[] = {
        {"at the next call", [this] { EXPECT_EQ(handles().Resync(), 0); }},
        {"at a take of another symbol", [this] { EXPECT_TRUE(handles().Use("B")); }},
        {"in the layer's destructor", [this] { Remake(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long removedTicks = service.Calls(Op::RemoveTickRef);
        const long removedBars = service.Calls(Op::RemoveKDataRef);
        {
            Window window(handles(), "A");
            ASSERT_TRUE(window.ticks && window.bars);
            service.CallBack(
                Op::Update, [&] { window.Close(); }, 1, "A");
            PassTick("A", 1, 600);
            ASSERT_FALSE(window.use || window.ticks || window.bars);
        }
        EXPECT_EQ(handles().Waiting(), 1u);
        EXPECT_EQ(service.OutstandingNamed("tick A/1"), 1);
        EXPECT_EQ(service.OutstandingNamed("kdata A/5"), 1);
        EXPECT_EQ(Uses("A"), 1);
        EXPECT_EQ(service.Calls(Op::RemoveTickRef), removedTicks);

        c.settle();
        EXPECT_EQ(handles().Waiting(), 0u);
        EXPECT_EQ(service.Calls(Op::RemoveTickRef), removedTicks + 1);
        EXPECT_EQ(service.Calls(Op::RemoveKDataRef), removedBars + 1);
        EXPECT_EQ(service.OutstandingNamed("tick A/1"), 0);
        EXPECT_EQ(service.OutstandingNamed("kdata A/5"), 0);
        EXPECT_EQ(Key("A"), nullptr);
        EXPECT_EQ(handles().Symbols(), 0u) << handles().Describe();
    }
}

// From inside one of the layer's own calls nothing is given back until it returns; then
// everything is.
TEST_F(HandlesCallBackTest, AWindowClosedInsideALayersCallIsGivenBackWhenItReturns) {
    Window window(handles(), "A");
    long removedInside = -1;
    long usesInside = -1;
    service.CallBack(
        Op::GetStockKey,
        [&] {
            window.Close();
            removedInside = service.Calls(Op::RemoveTickRef);
            usesInside = Uses("A");
        },
        1, "B");
    CSymbolHandle b = handles().Use("B");
    ASSERT_TRUE(b);
    EXPECT_EQ(removedInside, 0);
    EXPECT_EQ(usesInside, 1);
    EXPECT_EQ(service.Calls(Op::RemoveTickRef), 1);
    EXPECT_EQ(Key("A"), nullptr);
    EXPECT_EQ(handles().Waiting(), 0u);
}

// A message passed to the pool around the layer: the pool refuses DelPoolStockKey while its
// own call is under way, so the use waits and goes at the layer's next call.
TEST_F(HandlesCallBackTest, AUseThePoolRefusesWaitsForTheNextCall) {
    CSymbolHandle a = handles().Use("A");
    CSymbolHandle b = handles().Use("B");
    service.CallBack(
        Op::GetStockKey, [&] { a.Reset(); }, 1, "B");
    const std::vector<unsigned char> listing = Listing({"B"});
    EXPECT_EQ(pool().DoZQSDataNotify(2, Address(listing)), 1);
    EXPECT_FALSE(a);
    EXPECT_EQ(Uses("A"), 1);
    EXPECT_EQ(handles().Uses("A"), 1);
    EXPECT_EQ(handles().Waiting(), 1u);

    EXPECT_EQ(handles().Resync(), 0);
    EXPECT_EQ(Key("A"), nullptr);
    EXPECT_EQ(handles().Waiting(), 0u);
}

// A give-back the service refuses is tried again at each call of the layer, and the
// layer's use keeps the stock key, which still holds the series, alive meanwhile.
TEST_F(HandlesCallBackTest, AGiveBackTheServiceRefusesIsTriedAgain) {
    {
        Window window(handles(), "A");
        service.RefuseAlways(Op::RemoveTickRef);
    }
    EXPECT_EQ(handles().Waiting(), 1u);
    const long tries = service.Calls(Op::RemoveTickRef);
    EXPECT_GE(tries, 1);
    EXPECT_EQ(service.OutstandingNamed("tick A/1"), 1);
    EXPECT_EQ(service.OutstandingNamed("kdata A/5"), 0); // the K-line data went
    EXPECT_EQ(Uses("A"), 1);
    EXPECT_EQ(handles().Describe(), "A: 1 uses for 0 handles; tick 1 x0 subscribed; waiting\n");

    EXPECT_EQ(handles().Resync(), 0);
    EXPECT_GT(service.Calls(Op::RemoveTickRef), tries);
    EXPECT_EQ(handles().Waiting(), 1u);
    {
        // A share taken meanwhile takes the series over as it is, without a call.
        const long added = service.Calls(Op::AddTickRef);
        CTickHandle ticks = handles().Subscribe("A", 1);
        EXPECT_TRUE(ticks.Subscribed());
        EXPECT_EQ(service.Calls(Op::AddTickRef), added);
        EXPECT_EQ(handles().Waiting(), 0u);
    }
    service.ClearRefusals();
    EXPECT_TRUE(handles().Use("B"));
    EXPECT_EQ(service.OutstandingNamed("tick A/1"), 0);
    EXPECT_EQ(Key("A"), nullptr);
    EXPECT_EQ(handles().Waiting(), 0u);
}

// The host passes a quote notification to a stock key whose window holds only a use. Closed
// from inside, the use would be the last one and end the very stock key that is calling; a
// CDeferScope around the notification keeps it until the scope closes.
TEST_F(HandlesCallBackTest, ADeferScopeKeepsTheStockKeyThroughItsOwnCall) {
    CSymbolHandle use = handles().Use("A");
    CStockKey2* key = Key("A");
    CStockKey2* seenInside = nullptr;
    service.CallBack(
        Op::Update,
        [&] {
            use.Reset();
            seenInside = Key("A");
        },
        1, "A");
    {
        CDeferScope scope(handles());
        EXPECT_TRUE(key->OnSymbolQuoteNotify());
        EXPECT_EQ(seenInside, key);
        EXPECT_EQ(Uses("A"), 1);
        // Taking works inside a scope; what is given back waits with the rest.
        CSymbolHandle b = handles().Use("B");
        EXPECT_TRUE(b);
    }
    EXPECT_EQ(Key("A"), nullptr);
    EXPECT_EQ(Key("B"), nullptr);
    EXPECT_EQ(service.Outstanding(), 0) << service.Report();
}

// Scopes nest: the give-backs wait for the last one.
TEST_F(HandlesCallBackTest, GiveBacksWaitForTheLastScope) {
    CSymbolHandle use = handles().Use("A");
    {
        CDeferScope outer(handles());
        {
            CDeferScope inner(handles());
            use.Reset();
        }
        EXPECT_EQ(Uses("A"), 1);
        EXPECT_EQ(handles().Holders("A"), 0);
    }
    EXPECT_EQ(Key("A"), nullptr);
}

// A handle is empty before its give-back, which may call back into the host: what the host
// calls from there finds it given back, and letting it go again gives nothing back twice.
TEST_F(HandlesCallBackTest, AHandleIsEmptyBeforeItsGiveBackCallsBack) {
    {
        SCOPED_TRACE("a use, whose last one ends the stock key");
        CSymbolHandle use = handles().Use("A");
        GiveBackLookingInside(use, Op::Release);
    }
    {
        SCOPED_TRACE("a tick series");
        CTickHandle ticks = handles().Subscribe("A", 1);
        GiveBackLookingInside(ticks, Op::RemoveTickRef);
    }
    {
        SCOPED_TRACE("K-line data");
        zihandles::CKDataHandle bars = handles().ReferenceKData("A", 5);
        GiveBackLookingInside(bars, Op::RemoveKDataRef);
    }
    EXPECT_EQ(Key("A"), nullptr);
    EXPECT_EQ(handles().Symbols(), 0u) << handles().Describe();
    EXPECT_EQ(service.Outstanding(), 0) << service.Report();
}

} // namespace
