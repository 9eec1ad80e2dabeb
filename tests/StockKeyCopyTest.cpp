// Copies of a stock key name the same service references. Whichever copy goes first, each
// reference is given back exactly once, by the last copy holding it, and no copy calls an
// object whose reference is gone (the fixture's ledger flags both).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "stockkey/StockKey2.h"
#include "tests/ServiceTest.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// What a stock key made by Subscribe gives back when it goes alone.
std::vector<std::string> ReleaseOf(const std::string& symbol) {
    return {"tick " + symbol + "/1: Release()",  "tick " + symbol + "/5: Release()",
            "kdata " + symbol + "/3: Release()", "key " + symbol + ": RemoveKDataRef(1, 3)",
            "quote " + symbol + ": Release()",   "key " + symbol + ": Release()"};
}

class StockKeyCopyTest : public ServiceTest {
protected:
    void SetUp() override {
        service.AddSymbol("S1", "Alpha", 2);
        service.AddSymbol("S2", "Beta", 2);
        service.SetTickField("S1", 5, 0, 0, 555);
    }

    // Bound and quoted, with ticks 1 and 5 and frequency 3: five references.
    void Subscribe(CStockKey2& key, const char* symbol) {
        ASSERT_TRUE(key.Create(&service, symbol, false));
        ASSERT_TRUE(key.UpdateQuote());
        ASSERT_TRUE(key.RefTickID(5));
        ASSERT_TRUE(key.RefTickID(1));
        ASSERT_TRUE(key.AddRefKData(3));
    }

    // Uses every object of S1 that `key` holds, so that the ledger sees any that is gone.
    void UseAll(CStockKey2& key) {
        EXPECT_TRUE(key.UpdateQuote());
        EXPECT_EQ(key.GetTickField(5, 0, 0), 555);
        EXPECT_EQ(key.GetTickSize(1), 0);
        EXPECT_TRUE(key.OnMinDataNotify());
        EXPECT_TRUE(key.IsMyID("S1"));
        EXPECT_THAT(TakeLog(), ElementsAre("quote S1: Update(1)", "tick S1/5: GetField(0, 0)",
                                           "tick S1/1: GetTickSize()", "kdata S1/3: OnMinData()",
                                           "key S1: IsMyID(S1)"));
        EXPECT_THAT(service.Faults(), IsEmpty());
    }

    long Held(const char* name) { return service.OutstandingNamed(name); }
};

TEST_F(StockKeyCopyTest, EachReferenceGoesBackOnceWhicheverCopyGoesFirst) {
    enum How { kConstruct, kAssignToUnbound, kAssignToBound };
    const char* const hows[] = {"copy construction", "assignment to an unbound stock key",
                                "assignment to a stock key bound to S2"};
    for (How how : {kConstruct, kAssignToUnbound, kAssignToBound}) {
        for (bool sourceFirst : {true, false}) {
            SCOPED_TRACE(std::string(hows[how]) + (sourceFirst ? ", source" : ", copy") +
                         " goes first");
            auto source = std::make_unique<CStockKey2>();
            Subscribe(*source, "S1");
            auto copy = std::make_unique<CStockKey2>();
            if (how == kAssignToBound)
                Subscribe(*copy, "S2");
            StartLog();
            if (how == kConstruct)
                copy.reset(new CStockKey2(*source));
            else
                *copy = *source;
            // Copying takes nothing; an assignment gives back what its target held alone.
            if (how == kAssignToBound) {
                EXPECT_THAT(TakeLog(), ElementsAreArray(ReleaseOf("S2")));
            } else {
                EXPECT_THAT(TakeLog(), IsEmpty());
            }
            EXPECT_EQ(service.Outstanding(), 5);

            std::unique_ptr<CStockKey2>& first = sourceFirst ? source : copy;
            std::unique_ptr<CStockKey2>& second = sourceFirst ? copy : source;
            first.reset();
            EXPECT_THAT(TakeLog(), IsEmpty());
            EXPECT_EQ(service.Outstanding(), 5);

            UseAll(*second);
            second.reset();
            EXPECT_THAT(TakeLog(), ElementsAreArray(ReleaseOf("S1")));
            EXPECT_EQ(service.Outstanding(), 0);
            EXPECT_EQ(service.Symbol("S1").mapKDataRefs[3], 0);
        }
    }
}

// Unsubscribing on one copy gives the service's subscription back at once, while the other
// copy keeps reading its objects; the objects go back with the last copy that holds them.
// The service's K-data reference goes back once, by the RemoveRefKData that asked for it.
TEST_F(StockKeyCopyTest, UnsubscribingOnOneCopyLeavesTheOtherItsObjects) {
    for (bool unsubscriberFirst : {true, false}) {
        SCOPED_TRACE(unsubscriberFirst ? "the copy that unsubscribed goes first"
                                       : "the copy that kept its objects goes first");
        auto unsubscriber = std::make_unique<CStockKey2>();
        Subscribe(*unsubscriber, "S1");
        auto keeper = std::make_unique<CStockKey2>(*unsubscriber);
        StartLog();

        EXPECT_TRUE(unsubscriber->UnrefTickID(5));
        EXPECT_TRUE(unsubscriber->RemoveRefKData(3));
        EXPECT_THAT(TakeLog(),
                    ElementsAre("key S1: RemoveTickRef(5)", "key S1: RemoveKDataRef(1, 3)"));
        EXPECT_EQ(unsubscriber->GetKData(3), nullptr);
        EXPECT_EQ(unsubscriber->GetTickField(5, 0, 0), 0);
        ASSERT_NE(keeper->GetKData(3), nullptr);
        EXPECT_EQ(service.Outstanding(keeper->GetKData(3)), 1);
        UseAll(*keeper);
        int index1 = 0;
        int index2 = 0;
        EXPECT_TRUE(keeper->OnHistDataChangeNotify(3, 1, 2, 3, 4, 5, 6, index1, index2));
        TakeLog();

        if (unsubscriberFirst) {
            unsubscriber.reset();
            EXPECT_THAT(TakeLog(), IsEmpty());
            keeper.reset();
            EXPECT_THAT(TakeLog(), ElementsAre("tick S1/1: Release()", "tick S1/5: Release()",
                                               "kdata S1/3: Release()", "quote S1: Release()",
                                               "key S1: Release()"));
        } else {
            keeper.reset();
            EXPECT_THAT(TakeLog(), ElementsAre("tick S1/5: Release()", "kdata S1/3: Release()"));
            unsubscriber.reset();
            EXPECT_THAT(TakeLog(), ElementsAre("tick S1/1: Release()", "quote S1: Release()",
                                               "key S1: Release()"));
        }
        EXPECT_EQ(service.Symbol("S1").mapKDataRefs[3], 0);
        EXPECT_EQ(service.Symbol("S1").mapTickRefs[5], 0);
        EXPECT_EQ(service.Symbol("S1").mapTickRefs[1], 1); // Release leaves tick references
        service.Symbol("S1").mapTickRefs.clear();
        service.Symbol("S1").mapKDataRefs.clear();
    }
}

// Referencing the frequency anew on the copy that let it go takes a new reference, which
// that copy gives back, while the other copy still gives back nothing it does not hold.
TEST_F(StockKeyCopyTest, ReReferencingOnOneCopyKeepsTheServicesCountsBalanced) {
    {
        CStockKey2 first;
        Subscribe(first, "S1");
        CStockKey2 second(first);
        ASSERT_TRUE(first.RemoveRefKData(3));
        ASSERT_TRUE(first.AddRefKData(3));
        EXPECT_NE(first.GetKData(3), second.GetKData(3));
        EXPECT_EQ(service.OutstandingNamed("kdata S1/3"), 2);
        EXPECT_EQ(service.Symbol("S1").mapKDataRefs[3], 1);
    }
    EXPECT_EQ(service.Symbol("S1").mapKDataRefs[3], 0);
}

TEST_F(StockKeyCopyTest, AssignmentOverASharedBindingGivesBackNothing) {
    CStockKey2 source;
    Subscribe(source, "S1");
    auto target = std::make_unique<CStockKey2>();
    Subscribe(*target, "S2");
    auto other = std::make_unique<CStockKey2>(*target);
    StartLog();
    *target = source;
    EXPECT_THAT(TakeLog(), IsEmpty()); // `other` still holds what S2 gave
    EXPECT_EQ(service.Outstanding(), 10);
    EXPECT_TRUE(target->IsMyID("S1"));
    EXPECT_FALSE(target->IsMyID("S2"));
    TakeLog();

    other.reset();
    EXPECT_THAT(TakeLog(), ElementsAreArray(ReleaseOf("S2")));
    target.reset();
    EXPECT_THAT(TakeLog(), IsEmpty());
    UseAll(source);
}

TEST_F(StockKeyCopyTest, AssigningAnUnboundStockKeyUnbindsTheTarget) {
    CStockKey2 unbound;
    CStockKey2 target;
    Subscribe(target, "S1");
    StartLog();
    target = unbound;
    EXPECT_THAT(TakeLog(), ElementsAreArray(ReleaseOf("S1")));
    EXPECT_FALSE(target.UpdateQuote());
    EXPECT_EQ(target.GetKData(3), nullptr);
    CStockKey2 copyOfUnbound(unbound);
    EXPECT_FALSE(copyOfUnbound.UpdateQuote());
    EXPECT_THAT(TakeLog(), IsEmpty());
}

// Copies of one stock key assigned to each other stay copies: nothing is taken or given back.
TEST_F(StockKeyCopyTest, AssignmentBetweenCopiesChangesNothing) {
    auto first = std::make_unique<CStockKey2>();
    Subscribe(*first, "S1");
    auto second = std::make_unique<CStockKey2>(*first);
    StartLog();
    *second = *first;
    *first = *second;
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_EQ(service.Outstanding(), 5);
    first.reset();
    EXPECT_THAT(TakeLog(), IsEmpty());
    UseAll(*second);
    second.reset();
    EXPECT_THAT(TakeLog(), ElementsAreArray(ReleaseOf("S1")));
}

TEST_F(StockKeyCopyTest, SelfAssignmentChangesNothing) {
    for (bool copied : {false, true}) {
        SCOPED_TRACE(copied ? "with another copy" : "alone");
        auto key = std::make_unique<CStockKey2>();
        Subscribe(*key, "S1");
        std::unique_ptr<CStockKey2> other;
        if (copied)
            other = std::make_unique<CStockKey2>(*key);
        StartLog();
        CStockKey2& same = *key;
        *key = same;
        EXPECT_THAT(TakeLog(), IsEmpty());
        UseAll(*key);
        other.reset();
        EXPECT_THAT(TakeLog(), IsEmpty());
        key.reset();
        EXPECT_THAT(TakeLog(), ElementsAreArray(ReleaseOf("S1")));
    }
}

// A chain of copies (copy of a copy, assignment from a copy) gives back everything once, by
// whichever copy goes last, in every order of destruction.
TEST_F(StockKeyCopyTest, ChainsOfCopiesGiveBackOnceInEveryOrder) {
    std::vector<int> order = {0, 1, 2, 3};
    do {
        SCOPED_TRACE(::testing::PrintToString(order));
        std::vector<std::unique_ptr<CStockKey2>> keys;
        keys.push_back(std::make_unique<CStockKey2>());
        Subscribe(*keys[0], "S1");
        keys.push_back(std::make_unique<CStockKey2>(*keys[0]));
        keys.push_back(std::make_unique<CStockKey2>(*keys[1]));
        keys.push_back(std::make_unique<CStockKey2>());
        Subscribe(*keys[3], "S2");
        *keys[3] = *keys[2];
        EXPECT_EQ(service.Outstanding(), 5);
        StartLog();
        for (std::size_t i = 0; i + 1 < order.size(); ++i) {
            keys[order[i]].reset();
            EXPECT_THAT(TakeLog(), IsEmpty());
            UseAll(*keys[order.back()]);
        }
        keys[order.back()].reset();
        EXPECT_THAT(TakeLog(), ElementsAreArray(ReleaseOf("S1")));
        EXPECT_EQ(service.Outstanding(), 0);
        EXPECT_EQ(service.Symbol("S1").mapKDataRefs[3], 0);
        service.Symbol("S1").mapTickRefs.clear();
        service.Symbol("S2").mapTickRefs.clear();
    } while (std::next_permutation(order.begin(), order.end()));
}

// What a copy binds after copying is its own alone.
TEST_F(StockKeyCopyTest, WhatACopyBindsLaterIsItsOwn) {
    auto first = std::make_unique<CStockKey2>();
    ASSERT_TRUE(first->Create(&service, "S1", false));
    auto second = std::make_unique<CStockKey2>(*first);
    StartLog();
    EXPECT_TRUE(first->UpdateQuote());
    EXPECT_TRUE(second->UpdateQuote());
    EXPECT_TRUE(first->RefTickID(2));
    EXPECT_EQ(Held("quote S1"), 2);
    TakeLog();

    first.reset();
    EXPECT_THAT(TakeLog(), ElementsAre("tick S1/2: Release()", "quote S1: Release()"));
    EXPECT_TRUE(second->UpdateQuote());
    second.reset();
    EXPECT_THAT(TakeLog(),
                ElementsAre("quote S1: Update(1)", "quote S1: Release()", "key S1: Release()"));
}

TEST_F(StockKeyCopyTest, RebindingACopyLeavesTheOtherItsBinding) {
    CStockKey2 first;
    Subscribe(first, "S1");
    auto second = std::make_unique<CStockKey2>(first);
    StartLog();
    EXPECT_TRUE(second->Create(&service, "S2", false));
    EXPECT_THAT(TakeLog(), ElementsAre("service: GetStockKey(S2)"));
    EXPECT_TRUE(second->IsMyID("S2"));
    EXPECT_EQ(second->GetKData(3), nullptr);
    second.reset();
    EXPECT_THAT(TakeLog(), ElementsAre("key S2: IsMyID(S2)", "key S2: Release()"));
    UseAll(first);
}

} // namespace
