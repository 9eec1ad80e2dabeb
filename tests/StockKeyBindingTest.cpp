// Binding a stock key to the service, its lazy quote, the identifier test, and the one place
// that gives everything back.
#include "stockkey/StockKey2.h"
#include "tests/ServiceTest.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Two symbols are registered so that a rebinding shows up in the log, where each entry names the
// symbol whose object was called. The alias belongs to S1 and is resolved by the service, not by
// the stock key.
class StockKeyBindingTest : public ServiceTest {
protected:
    void SetUp() override {
        service.AddSymbol("S1", "Alpha", 2);
        service.AddSymbol("S2", "Beta", 3);
        service.AddAlias("S1", "S1.ALIAS");
    }

    // A stock key of S1 holding ticks 1 and 5, frequencies 3 and 7 and the quote, each
    // subscribed in descending order so that the release order shows the maps' order.
    void Subscribe(CStockKey2& key) {
        // Create has to come first, since an unbound stock key refuses UpdateQuote. A failing
        // ASSERT leaves only this helper, so the calling test would carry on with a partly
        // subscribed key.
        ASSERT_TRUE(key.Create(&service, "S1", false));
        ASSERT_TRUE(key.UpdateQuote());
        ASSERT_TRUE(key.RefTickID(5));
        ASSERT_TRUE(key.RefTickID(1));
        ASSERT_TRUE(key.AddRefKData(7));
        ASSERT_TRUE(key.AddRefKData(3));
    }
};

// Eight entries for six references: each K-data object adds a RemoveKDataRef call on the key.
// Those calls are why the key must be released last; giving it back earlier would leave them
// without an object to call. The tests of Release, destruction and rebinding all compare against
// this one sequence.
const std::vector<std::string> kReleaseOfSubscribed = {
    "tick S1/1: Release()",         "tick S1/5: Release()",  "kdata S1/3: Release()",
    "key S1: RemoveKDataRef(1, 3)", "kdata S1/7: Release()", "key S1: RemoveKDataRef(1, 7)",
    "quote S1: Release()",          "key S1: Release()"};

TEST_F(StockKeyBindingTest, NewStockKeyIsUnboundAndCallsNothing) {
    CStockKey2 key;
    StartLog();
    EXPECT_FALSE(key.UpdateQuote());
    EXPECT_FALSE(key.IsMyID("S1"));
    key.Release();
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_EQ(service.Acquisitions(), 0);
}

TEST_F(StockKeyBindingTest, CreateWithNullServiceFailsAndCallsNothing) {
    CStockKey2 key;
    StartLog();
    // A null service is the one case in these tests where this Create answers false; a service
    // that gives no key still yields true.
    EXPECT_FALSE(key.Create(nullptr, "S1", false));
    EXPECT_FALSE(key.UpdateQuote());
    EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(StockKeyBindingTest, CreateAsksTheServiceForTheSymbolsKey) {
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        CStockKey2 key;
        // Starting the log here also drops the release entry that the previous round's stock key
        // wrote when it went out of scope at the end of the loop body.
        StartLog();
        EXPECT_TRUE(key.Create(&service, "S1", flag));
        EXPECT_EQ(service.OutstandingNamed("key S1"), 1);
        EXPECT_TRUE(key.IsMyID("S1"));
        EXPECT_THAT(TakeLog(), ElementsAre("service: GetStockKey(S1)", "key S1: IsMyID(S1)"));
    }
}

// True whenever the service is there, also when it gives no key: the stock key then stays
// unbound and answers as unbound.
TEST_F(StockKeyBindingTest, CreateWithoutAKeyFromTheServiceStillSucceeds) {
    struct Case {
        const char* name;
        const char* symbol;
        bool refuse;
    };
    // The two ways to end up without a key: NOPE was never registered, while S1 exists but the
    // service is told to refuse the request.
    const Case cases[] = {{"unknown symbol", "NOPE", false}, {"refused", "S1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refuse)
            service.Refuse(zimem::Op::GetStockKey);
        CStockKey2 key;
        StartLog();
        EXPECT_TRUE(key.Create(&service, c.symbol, false));
        EXPECT_FALSE(key.UpdateQuote());
        EXPECT_FALSE(key.IsMyID(c.symbol));
        key.Release();
        // The request for the key is the only entry, so UpdateQuote, IsMyID and Release all
        // stopped before calling anything.
        EXPECT_THAT(TakeLog(), ElementsAre("service: GetStockKey(" + std::string(c.symbol) + ")"));
        EXPECT_EQ(service.Outstanding(), 0);
    }
}

TEST_F(StockKeyBindingTest, CreateFromAKeyPointerStoresNothing) {
    // The test holds this reference itself. Had Create adopted the pointer, key.Release() would
    // give it back, and the release at the end of the test would be a second one.
    VUZorodir::IStockKey* serviceKey = service.GetStockKey("S1");
    ASSERT_NE(serviceKey, nullptr);
    CStockKey2 key;
    StartLog();
    // The result only tells whether the pointer was null: the stock key's own address for a key,
    // null for null. It doesn't mean that the stock key is bound afterwards.
    EXPECT_EQ(key.Create(serviceKey), &key);
    EXPECT_EQ(key.Create(nullptr), nullptr);
    EXPECT_FALSE(key.UpdateQuote());
    EXPECT_FALSE(key.IsMyID("S1"));
    key.Release();
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_EQ(service.Outstanding(serviceKey), 1);
    serviceKey->Release();
}

TEST_F(StockKeyBindingTest, BindsQuoteLazilyAndOnlyOnce) {
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    StartLog();
    EXPECT_TRUE(key.UpdateQuote());
    EXPECT_TRUE(key.UpdateQuote());
    EXPECT_TRUE(key.OnSymbolQuoteNotify());
    // Three updates follow a single request and a single fetch. The notification takes the same
    // path as UpdateQuote once the quote is bound.
    EXPECT_THAT(TakeLog(),
                ElementsAre("key S1: RequestQuote()", "key S1: GetQuote()", "quote S1: Update(1)",
                            "quote S1: Update(1)", "quote S1: Update(1)"));
    EXPECT_EQ(service.OutstandingNamed("quote S1"), 1);
}

// Each failing step of the first UpdateQuote, and what the next call then asks.
TEST_F(StockKeyBindingTest, UpdateQuoteRetriesFromWhereItFailed) {
    // `first` is the log of the call that fails, `second` that of the retry, and `quotesHeld` the
    // number of quote references held between the two.
    struct Case {
        zimem::Op refused;
        std::vector<std::string> first;
        std::vector<std::string> second;
        long quotesHeld;
    };
    const std::vector<std::string> full = {"key S1: RequestQuote()", "key S1: GetQuote()",
                                           "quote S1: Update(1)"};
    // A granted request isn't remembered without a quote: when GetQuote is refused, the retry
    // starts again at RequestQuote and logs all three steps. Only a bound quote shortens the retry
    // to the update.
    const Case cases[] = {
        {zimem::Op::RequestQuote, {"key S1: RequestQuote()"}, full, 0},
        {zimem::Op::GetQuote, {"key S1: RequestQuote()", "key S1: GetQuote()"}, full, 0},
        // The quote stays bound when its first update fails.
        {zimem::Op::Update, full, {"quote S1: Update(1)"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(zimem::OpName(c.refused));
        CStockKey2 key;
        ASSERT_TRUE(key.Create(&service, "S1", false));
        // Refused once only, and after Create, so the binding itself works and the second
        // UpdateQuote can succeed.
        service.Refuse(c.refused, 1, "S1");
        StartLog();
        EXPECT_FALSE(key.UpdateQuote());
        EXPECT_THAT(TakeLog(), ElementsAreArray(c.first));
        EXPECT_EQ(service.OutstandingNamed("quote S1"), c.quotesHeld);
        EXPECT_TRUE(key.UpdateQuote());
        EXPECT_THAT(TakeLog(), ElementsAreArray(c.second));
        // One reference in every case, also where the first call had already bound the quote: the
        // retry must not fetch a second one, which would leak the first.
        EXPECT_EQ(service.OutstandingNamed("quote S1"), 1);
    }
}

TEST_F(StockKeyBindingTest, IsMyIdAsksTheKeyForAnyNonEmptyText) {
    struct Case {
        const char* id;
        bool refuse;
        bool expected;
        std::vector<std::string> log;
    };
    // Empty text is answered without a call. Everything else goes to the service's key, which
    // accepts the alias and tells S1 from s1. A refused call counts as no match, even for the
    // right symbol.
    const Case cases[] = {
        {"", false, false, {}},
        {"S1", false, true, {"key S1: IsMyID(S1)"}},
        {"S1.ALIAS", false, true, {"key S1: IsMyID(S1.ALIAS)"}},
        {"S2", false, false, {"key S1: IsMyID(S2)"}},
        {"s1", false, false, {"key S1: IsMyID(s1)"}},
        {"S1", true, false, {"key S1: IsMyID(S1)"}},
    };
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.id + "'" + (c.refuse ? " refused" : ""));
        if (c.refuse)
            service.Refuse(zimem::Op::IsMyID);
        StartLog();
        EXPECT_EQ(key.IsMyID(c.id), c.expected);
        EXPECT_THAT(TakeLog(), ElementsAreArray(c.log));
    }
}

TEST_F(StockKeyBindingTest, ReleaseGivesBackTicksKDataQuoteThenKey) {
    CStockKey2 key;
    Subscribe(key);
    StartLog();
    key.Release();
    EXPECT_THAT(TakeLog(), ElementsAreArray(kReleaseOfSubscribed));
    EXPECT_EQ(service.Outstanding(), 0);
    // The key's tick references stay with the service; its K-data references are dropped.
    EXPECT_EQ(service.Symbol("S1").mapTickRefs[1], 1);
    EXPECT_EQ(service.Symbol("S1").mapTickRefs[5], 1);
    EXPECT_EQ(service.Symbol("S1").mapKDataRefs[3], 0);
    EXPECT_EQ(service.Symbol("S1").mapKDataRefs[7], 0);

    // The first Release must have cleared the maps and both pointers: a second one finds nothing
    // to give back, and the getters answer null and 0 without calling a released object.
    key.Release();
    EXPECT_FALSE(key.UpdateQuote());
    EXPECT_EQ(key.GetKData(3), nullptr);
    EXPECT_EQ(key.GetTickSize(1), 0);
    EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(StockKeyBindingTest, ReleaseOfABoundKeyWithoutQuoteGivesBackTheKeyOnly) {
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    // With the request refused no quote gets bound, so Release has to skip the missing quote and
    // still give back the key.
    service.Refuse(zimem::Op::RequestQuote);
    EXPECT_FALSE(key.UpdateQuote());
    StartLog();
    key.Release();
    EXPECT_THAT(TakeLog(), ElementsAre("key S1: Release()"));
}

TEST_F(StockKeyBindingTest, DestructionGivesBackInTheOrderOfRelease) {
    {
        CStockKey2 key;
        Subscribe(key);
        // Started as the last statement of the scope, so that the log holds only what the
        // destructor does.
        StartLog();
    }
    EXPECT_THAT(TakeLog(), ElementsAreArray(kReleaseOfSubscribed));
}

// Rebinding a bound stock key must neither leak what it held nor give anything back twice.
TEST_F(StockKeyBindingTest, CreateOnABoundStockKeyGivesBackFirst) {
    CStockKey2 key;
    Subscribe(key);
    StartLog();
    EXPECT_TRUE(key.Create(&service, "S2", false));
    std::vector<std::string> expected = kReleaseOfSubscribed;
    // The old binding is given back completely before the new key is requested. Afterwards one
    // reference is outstanding, the key of S2, as no quote, tick or K-data subscription is carried
    // over.
    expected.push_back("service: GetStockKey(S2)");
    EXPECT_THAT(TakeLog(), ElementsAreArray(expected));
    EXPECT_EQ(service.Outstanding(), 1);
    EXPECT_EQ(key.GetKData(3), nullptr);
    EXPECT_EQ(key.GetTickSize(1), 0);

    EXPECT_TRUE(key.UpdateQuote());
    EXPECT_TRUE(key.IsMyID("S2"));
    EXPECT_THAT(TakeLog(), ElementsAre("key S2: RequestQuote()", "key S2: GetQuote()",
                                       "quote S2: Update(1)", "key S2: IsMyID(S2)"));

    // The same symbol again binds a new key after giving back the old one.
    EXPECT_TRUE(key.Create(&service, "S2", true));
    // There is no shortcut for an unchanged symbol. Only a quote and a key were held for S2 by
    // now, hence two releases before the new request.
    EXPECT_THAT(TakeLog(), ElementsAre("quote S2: Release()", "key S2: Release()",
                                       "service: GetStockKey(S2)"));
    EXPECT_EQ(service.OutstandingNamed("key S2"), 1);
}

TEST_F(StockKeyBindingTest, CreateOnABoundStockKeyWhenTheServiceGivesNoKey) {
    CStockKey2 key;
    Subscribe(key);
    StartLog();
    // The old binding is already gone when the request comes back empty, and it isn't restored:
    // Create answers true, yet the stock key ends up unbound.
    EXPECT_TRUE(key.Create(&service, "NOPE", false));
    std::vector<std::string> expected = kReleaseOfSubscribed;
    expected.push_back("service: GetStockKey(NOPE)");
    EXPECT_THAT(TakeLog(), ElementsAreArray(expected));
    EXPECT_FALSE(key.UpdateQuote());
    EXPECT_EQ(service.Outstanding(), 0);
}

// A null service changes nothing, also on a bound stock key.
TEST_F(StockKeyBindingTest, CreateWithNullServiceLeavesABoundStockKeyAsItWas) {
    CStockKey2 key;
    Subscribe(key);
    // Six references: the key, the quote, two ticks and two K-data objects. The null check has to
    // come before anything is given back, or this count would drop.
    const long held = service.Outstanding();
    StartLog();
    EXPECT_FALSE(key.Create(nullptr, "S2", false));
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_EQ(service.Outstanding(), held);
    EXPECT_TRUE(key.UpdateQuote());
    EXPECT_NE(key.GetKData(3), nullptr);
    // A lone update, without a new request or fetch, shows that the quote bound by Subscribe is
    // still in place.
    EXPECT_THAT(TakeLog(), ElementsAre("quote S1: Update(1)"));
}

} // namespace
