// The handles: windows on one symbol share its series, which stay until the last handle on
// them goes; every handle gives back exactly once, moved or reset; an empty handle says
// why; a further handle costs nothing. The fixture checks the ledger and the layer's books
// after each test.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/AllocationHooks.h"
#include "tests/HandlesTest.h"

using zihandles::CKDataHandle;
using zihandles::CSymbolHandle;
using zihandles::CTickHandle;
using zihandles::Holds;
using zihandles::Reason;
using zimem::Op;

namespace {

// --- Sharing ---

TEST_F(HandlesTest, WindowsOnOneSymbolShareOneSubscription) {
    {
        Window first(handles(), "A");
        Window second(handles(), "A");
        ASSERT_TRUE(first.use && first.ticks && first.bars);
        ASSERT_TRUE(second.use && second.ticks && second.bars);
        EXPECT_EQ(service.Calls(Op::AddTickRef), 1);
        EXPECT_EQ(service.Calls(Op::AddKDataRef), 1);
        EXPECT_EQ(handles().Holders("A", Holds::kTick, 1), 2);
        EXPECT_EQ(Uses("A"), 2);

        first.Close(); // the series stays for the second window
        EXPECT_EQ(service.Calls(Op::RemoveTickRef), 0);
        EXPECT_EQ(service.Calls(Op::RemoveKDataRef), 0);
        EXPECT_EQ(service.OutstandingNamed("tick A/1"), 1);
        EXPECT_EQ(service.OutstandingNamed("kdata A/5"), 1);
        EXPECT_EQ(Uses("A"), 1);
        EXPECT_TRUE(second.ticks.Subscribed());
        PassTick("A", 1, 700);
        EXPECT_EQ(second.ticks.StockKey()->GetTickField(1, 0, 0), 700);
    } // the second window: the last handles end the series
    EXPECT_EQ(service.Calls(Op::RemoveTickRef), 1);
    EXPECT_EQ(service.Calls(Op::RemoveKDataRef), 1);
    EXPECT_EQ(service.OutstandingNamed("tick A/1"), 0);
    EXPECT_EQ(service.OutstandingNamed("kdata A/5"), 0);
    EXPECT_EQ(Key("A"), nullptr);
}

// The plain stock key ends a series at the first UnrefTickID, whoever else subscribed it,
// and a stock key taken back from the unused store can still hold a series nobody gave
// back. Through the handles, a series outlives the symbol's last use in either order of
// closing, and the stock key reaches the store without it.
TEST_F(HandlesTest, SeriesGoWithTheirLastHandleWhateverGoesFirst) {
    struct Case {
        const char* name;
        int maxUnused;
        bool useFirst;
    };
    const Case cases[] = {
        {"store 0, use first", 0, true},
        {"store 0, series first", 0, false},
        {"store 4, use first", 4, true},
        {"store 4, series first", 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Remake(c.maxUnused);
        const long removed = service.Calls(Op::RemoveTickRef);
        {
            CSymbolHandle use = handles().Use("A");
            CTickHandle ticks = handles().Subscribe("A", 1);
            PassTick("A", 1, 650);
            if (c.useFirst) {
                use.Reset();
                // The layer keeps a use of its own, so the stock key holding the series
                // stays registered and alive.
                EXPECT_EQ(Uses("A"), 1);
                EXPECT_EQ(handles().Uses("A"), 1);
                EXPECT_TRUE(ticks.Subscribed());
                EXPECT_EQ(ticks.StockKey()->GetTickField(1, 0, 0), 650);
            }
        }
        EXPECT_EQ(service.Calls(Op::RemoveTickRef), removed + 1);
        EXPECT_EQ(service.OutstandingNamed("tick A/1"), 0);
        EXPECT_EQ(Key("A"), nullptr);
        // Taken back from the store (or bound anew), the stock key holds no series.
        ASSERT_TRUE(pool().AddPoolStockKey("A", false, false));
        EXPECT_EQ(Key("A")->GetTickField(1, 0, 0), 0);
        EXPECT_TRUE(pool().DelPoolStockKey("A"));
        pool().ClearPoolStockKey();
    }
}

TEST_F(HandlesTest, ASeriesWithoutAUseHoldsOneOfItsOwn) {
    CTickHandle ticks = handles().Subscribe("A", 1);
    ASSERT_TRUE(ticks);
    EXPECT_EQ(Uses("A"), 1); // the entry was made for the series
    {
        CSymbolHandle use = handles().Use("A");
        // The window's use makes the layer's own needless: given back at once.
        EXPECT_EQ(Uses("A"), 1);
        EXPECT_EQ(handles().Uses("A"), 1);
        EXPECT_EQ(service.Calls(Op::AddTickRef), 1);
    }
    EXPECT_EQ(Uses("A"), 1); // the use goes over to the series
    ticks.Reset();
    EXPECT_EQ(Key("A"), nullptr);
    EXPECT_EQ(service.Calls(Op::RemoveTickRef), 1);
}

// Series of other ids and kinds on one symbol are counted apart.
TEST_F(HandlesTest, EachIdAndKindIsCountedApart) {
    CSymbolHandle use = handles().Use("A");
    CTickHandle one = handles().Subscribe("A", 1);
    CTickHandle five = handles().Subscribe("A", 5);
    CKDataHandle barsOne = handles().ReferenceKData("A", 1);
    CTickHandle oneAgain = handles().Subscribe("A", 1);
    EXPECT_EQ(service.Calls(Op::AddTickRef), 2);
    EXPECT_EQ(service.Calls(Op::AddKDataRef), 1);
    EXPECT_EQ(one.Id(), 1);
    EXPECT_EQ(five.Id(), 5);
    EXPECT_EQ(barsOne.What(), Holds::kKData);

    one.Reset();
    EXPECT_EQ(service.Calls(Op::RemoveTickRef), 0); // oneAgain still holds tick 1
    barsOne.Reset();
    EXPECT_EQ(service.Calls(Op::RemoveKDataRef), 1);
    EXPECT_EQ(service.OutstandingNamed("tick A/1"), 1);
    five.Reset();
    EXPECT_EQ(service.OutstandingNamed("tick A/5"), 0);
    EXPECT_EQ(handles().Describe(), "A: 1 uses for 1 handles; tick 1 x1 subscribed\n");
}

// K-line data given back on the stock key itself, around the layer: the handle's give-back
// drops no second service reference (RemoveRefKData would, and report false every time it
// was tried again).
TEST_F(HandlesTest, KLineDataGivenBackAroundTheLayerIsNotGivenBackTwice) {
    CKDataHandle bars = handles().ReferenceKData("A", 5);
    ASSERT_TRUE(Key("A")->RemoveRefKData(5));
    EXPECT_EQ(service.Calls(Op::RemoveKDataRef), 1);
    bars.Reset();
    EXPECT_EQ(service.Calls(Op::RemoveKDataRef), 1);
    EXPECT_EQ(handles().Waiting(), 0u);
    EXPECT_EQ(Key("A"), nullptr);
}

// --- Moves and resets ---

TEST_F(HandlesTest, MovesHandTheShareOverAndResetsGiveBackOnce) {
    struct Case {
        const char* name;
        std::function<void(zihandles::CPoolHandles&)> run;
        int holdersLeft;   // tick 1 of A, after the case, before its handles go
        long removedSoFar; // RemoveTickRef calls by then
    };
    const Case cases[] = {
        {"move construction",
         [](zihandles::CPoolHandles& h) {
             CTickHandle first = h.Subscribe("A", 1);
             CTickHandle second(std::move(first));
             EXPECT_FALSE(first);
             EXPECT_EQ(first.Why(), Reason::kGivenBack);
             EXPECT_TRUE(second);
             EXPECT_EQ(second.Id(), 1);
             EXPECT_EQ(h.Holders("A", Holds::kTick, 1), 1);
         },
         0, 1},
        {"move onto a handle of another symbol",
         [](zihandles::CPoolHandles& h) {
             CTickHandle a = h.Subscribe("A", 1);
             CTickHandle b = h.Subscribe("B", 1);
             b = std::move(a);
             EXPECT_EQ(h.Holders("B", Holds::kTick, 1), 0);
             EXPECT_EQ(h.Holders("A", Holds::kTick, 1), 1);
             EXPECT_EQ(b.Symbol(), "A");
         },
         0, 2},
        {"move onto a share of the same series",
         [](zihandles::CPoolHandles& h) {
             CTickHandle first = h.Subscribe("A", 1);
             CTickHandle second = h.Subscribe("A", 1);
             second = std::move(first);
             EXPECT_EQ(h.Holders("A", Holds::kTick, 1), 1);
         },
         0, 1},
        {"move onto itself",
         [](zihandles::CPoolHandles& h) {
             CTickHandle ticks = h.Subscribe("A", 1);
             CTickHandle& same = ticks;
             ticks = std::move(same);
             EXPECT_TRUE(ticks);
             EXPECT_EQ(h.Holders("A", Holds::kTick, 1), 1);
         },
         0, 1},
        {"reset twice",
         [](zihandles::CPoolHandles& h) {
             CTickHandle ticks = h.Subscribe("A", 1);
             CTickHandle other = h.Subscribe("A", 1);
             ticks.Reset();
             ticks.Reset();
             EXPECT_EQ(h.Holders("A", Holds::kTick, 1), 1);
             other.Reset();
             other.Reset();
         },
         0, 1},
        {"a use moved out of a vector that grows",
         [](zihandles::CPoolHandles& h) {
             std::vector<CSymbolHandle> uses;
             for (int i = 0; i < 9; ++i)
                 uses.push_back(h.Use("A"));
             EXPECT_EQ(h.Holders("A"), 9);
             uses.erase(uses.begin(), uses.begin() + 4);
             EXPECT_EQ(h.Holders("A"), 5);
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long removed = service.Calls(Op::RemoveTickRef);
        c.run(handles());
        EXPECT_EQ(handles().Holders("A", Holds::kTick, 1), c.holdersLeft);
        EXPECT_EQ(service.Calls(Op::RemoveTickRef) - removed, c.removedSoFar);
        EXPECT_EQ(Key("A"), nullptr);
        EXPECT_EQ(handles().Symbols(), 0u) << handles().Describe();
    }
}

TEST_F(HandlesTest, AnEmptyHandleAnswersAsEmpty) {
    const CTickHandle ticks;
    const CSymbolHandle use;
    EXPECT_FALSE(ticks);
    EXPECT_EQ(ticks.Why(), Reason::kGivenBack);
    EXPECT_EQ(ticks.Id(), 0);
    EXPECT_FALSE(ticks.Subscribed());
    EXPECT_EQ(ticks.StockKey(), nullptr);
    EXPECT_TRUE(use.Symbol().IsEmpty());
    EXPECT_EQ(use.StockKey(), nullptr);
    EXPECT_EQ(use.What(), Holds::kUse);
}

// --- Empty handles say why ---

// The host's own subscription beside the layer: a reference of the layer's that came without
// its object joins it rather than ending it.
TEST_F(HandlesTest, AReferenceWithoutItsObjectJoinsTheKeysOtherSubscription) {
    zihandles::CSymbolHandle use = handles().Use("A", false);
    ASSERT_TRUE(use);
    CStockKey2* key = Key("A");
    ASSERT_TRUE(key->RefTickID(1)); // the host's own, on the same key
    service.Refuse(Op::GetTick);
    zihandles::CTickHandle ticks = handles().Subscribe("A", 1);
    EXPECT_TRUE(ticks);
    EXPECT_EQ(service.OutstandingNamed("tick A/1"), 1);
    EXPECT_EQ(service.Symbol("A").mapTickRefs[1], 2);
    ticks.Reset();
    EXPECT_TRUE(key->UnrefTickID(1));
    EXPECT_EQ(service.Symbol("A").mapTickRefs[1], 0);
}

TEST_F(HandlesTest, AHandleThatCannotBeTakenIsEmptyWithItsReason) {
    CStockkeyPoolMgr2 unbound(0); // no service
    zihandles::CPoolHandles withoutService(unbound);
    struct Case {
        const char* name;
        std::function<void()> script;
        std::function<Reason()> take;
        Reason expected;
    };
    const auto nothing = [] {};
    const Case cases[] = {
        {"use of an empty text", nothing, [this] { return handles().Use("").Why(); },
         Reason::kEmptySymbol},
        {"series of an empty text", nothing, [this] { return handles().Subscribe("", 1).Why(); },
         Reason::kEmptySymbol},
        {"use without a service", nothing, [&] { return withoutService.Use("A").Why(); },
         Reason::kPoolRefused},
        {"series without a service", nothing,
         [&] { return withoutService.ReferenceKData("A", 5).Why(); }, Reason::kPoolRefused},
        {"series of a symbol the service does not know", nothing,
         [this] { return handles().Subscribe("Z", 1).Why(); }, Reason::kStockKeyRefused},
        {"tick series refused", [this] { service.Refuse(Op::AddTickRef); },
         [this] { return handles().Subscribe("A", 1).Why(); }, Reason::kStockKeyRefused},
        {"tick object refused", [this] { service.Refuse(Op::GetTick); },
         [this] { return handles().Subscribe("A", 1).Why(); }, Reason::kStockKeyRefused},
        {"K-line reference refused", [this] { service.Refuse(Op::AddKDataRef); },
         [this] { return handles().ReferenceKData("A", 5).Why(); }, Reason::kStockKeyRefused},
        {"K-line data refused", [this] { service.Refuse(Op::GetKData); },
         [this] { return handles().ReferenceKData("A", 5).Why(); }, Reason::kStockKeyRefused},
        {"use from inside a call of the layer",
         [this] {
             service.CallBack(Op::GetStockKey, [this] {
                 EXPECT_EQ(handles().Use("C").Why(), Reason::kInsideCall);
                 EXPECT_EQ(handles().Subscribe("C", 1).Why(), Reason::kInsideCall);
                 EXPECT_FALSE(handles().Renew("B"));
                 EXPECT_EQ(handles().Resync(), 0);
             });
         },
         [this] { return handles().Use("B").Why(); }, Reason::kHeld},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.script();
        const Reason why = c.take();
        EXPECT_EQ(why, c.expected) << zihandles::ReasonName(why);
        service.ClearRefusals();
        // Nothing is left behind: no books, no entry, no service reference.
        EXPECT_EQ(handles().Symbols(), 0u) << handles().Describe();
        EXPECT_EQ(withoutService.Symbols(), 0u);
        EXPECT_EQ(Key("A"), nullptr);
        EXPECT_EQ(Key("Z"), nullptr);
        EXPECT_EQ(Key("C"), nullptr);
        EXPECT_EQ(service.Outstanding(), 0) << service.Report();
        // A reference taken without its object went back too.
        for (const auto* refs :
             {&service.Symbol("A").mapTickRefs, &service.Symbol("A").mapKDataRefs})
            for (const auto& ref : *refs)
                EXPECT_EQ(ref.second, 0) << "series " << ref.first;
    }
    EXPECT_EQ(service.CallBacksRun(), 1);
}

// A series the stock key refuses leaves the window's use, and the books, as they were.
TEST_F(HandlesTest, ARefusedSeriesLeavesTheWindowsUseAlone) {
    CSymbolHandle use = handles().Use("A");
    service.Refuse(Op::AddTickRef);
    EXPECT_FALSE(handles().Subscribe("A", 1));
    EXPECT_EQ(Uses("A"), 1);
    EXPECT_EQ(handles().Describe(), "A: 1 uses for 1 handles\n");
    CTickHandle ticks = handles().Subscribe("A", 1); // one refusal only
    EXPECT_TRUE(ticks);
}

// --- What a handle costs ---

TEST_F(HandlesTest, AFurtherHandleAndAGiveBackAllocateNothing) {
    TESTALLOC_SKIP_LIBRARY_ALLOCATIONS();
    // A pointer to the symbol's record, the id, and what it holds: 16 bytes on a 64-bit
    // platform, 12 on a 32-bit one.
    EXPECT_LE(sizeof(CSymbolHandle), sizeof(void*) + 2 * sizeof(int));
    EXPECT_LE(sizeof(CTickHandle), sizeof(void*) + 2 * sizeof(int));
    Window first(handles(), "A");
    const long before = testalloc::Count();
    {
        Window second(handles(), "A");
        ASSERT_TRUE(second.use && second.ticks && second.bars);
        EXPECT_EQ(testalloc::Count(), before) << "a further window allocated";
    }
    EXPECT_EQ(testalloc::Count(), before) << "giving a window back allocated";
    const long calls = service.Calls(Op::AddTickRef) + service.Calls(Op::RemoveTickRef);
    EXPECT_EQ(calls, 1); // the second window's series cost the service nothing
}

// What the books themselves allocate, beside the library's own allocations for the same
// calls: a node for a symbol new to them (and its text, when longer than a CString holds in
// place), room for a series; nothing for a further handle.
TEST_F(HandlesTest, TheBooksAllocateOncePerSymbolAndSeries) {
    TESTALLOC_SKIP_LIBRARY_ALLOCATIONS();
    const char kLong[] = "TXO20250618C22000F";
    service.AddSymbol(kLong);
    struct Case {
        const char* name;
        const char* symbol;
        long books; // allocations of the layer's own
    };
    const Case cases[] = {{"a symbol", "B", 1}, {"a long symbol", kLong, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same calls made on the pool alone, twice, so that the service's own books
        // have grown to what they need.
        long plain = 0;
        for (int round = 0; round < 2; ++round) {
            const long before = testalloc::Count();
            ASSERT_TRUE(pool().AddPoolStockKey(c.symbol, false, false));
            ASSERT_TRUE(Key(c.symbol)->RefTickID(1));
            plain = testalloc::Count() - before;
            ASSERT_TRUE(Key(c.symbol)->UnrefTickID(1));
            ASSERT_TRUE(pool().DelPoolStockKey(c.symbol));
        }
        const long before = testalloc::Count();
        CSymbolHandle use = handles().Use(c.symbol);
        CTickHandle ticks = handles().Subscribe(c.symbol, 1);
        ASSERT_TRUE(use && ticks);
        EXPECT_EQ(testalloc::Count() - before - plain, c.books + 1); // and the series' room
    }
}

} // namespace
