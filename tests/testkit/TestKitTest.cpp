// The test kit's checks, run on fixtures of its own: what a sound host leaves (nothing
// reported), and what each mistake leaves (a failure naming the symbol and what was left).
// Each fixture runs whole (made, its body, TearDown, destroyed) with its failures caught, so
// that a fixture meant to fail does not fail this test.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "handles/PoolHandles.h"
#include "memservice/MemMessages.h"
#include "memservice/MemService.h"
#include "pool/StockkeyPoolMgr2.h"
#include "service/ServiceTypes.h"
#include "stockkey/StockKey2.h"
#include "testkit/HostTest.h"

namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// A host's fixture: the application's pool, watched or not, over a market of two symbols.
class Host : public zikit::CHostTest {
public:
    using Body = std::function<void(Host&)>;
    // A `maximum` of 0 stores no unused stock key and -1 sets no limit. The service and its
    // symbols come from the base class, which is constructed first, so the pool can be initialised
    // with them here.
    Host(int maximum, bool watched, Body body) : pool(maximum), m_body(std::move(body)) {
        service.AddSymbol("2330", "TSMC", 2);
        service.AddSymbol("2317", "Hon Hai", 2);
        pool.Init(&service);
        // Without watching, the kit's checks cannot empty the pool's store, so a stock key stored
        // after a proper close still counts as a reference left on the service.
        if (watched)
            WatchPool(pool);
    }
    // Called by hand from Results(), as is TearDown(). GoogleTest does not drive this fixture, so
    // the order of the phases is the caller's to keep.
    void TestBody() override { m_body(*this); }
    using CHostTest::ExpectWindowsClosed;
    using CHostTest::service;
    using CHostTest::TearDown;

    // Declared before the handles layer and the open tick handle because members go in reverse
    // order: both still need a living pool when they are destroyed.
    CStockkeyPoolMgr2 pool;
    // A handles layer over the pool, made by a body that needs one; goes before the pool.
    std::unique_ptr<zihandles::CPoolHandles> handles;
    // A window's tick handle that stays open into TearDown; goes before its layer.
    zihandles::CTickHandle openTick;
    // What a host's object does as the fixture's members go, before the end check.
    struct AtDestruction {
        // Empty unless a body sets it. It runs after the body has returned, so it must hold what
        // it uses by value; a reference to a local of the body would dangle.
        std::function<void()> fnCall;
        ~AtDestruction() {
            // Most bodies leave this unset, and calling an empty std::function throws, which from
            // a destructor would end the whole run.
            if (fnCall)
                fnCall();
        }
    } atDestruction;

private:
    // Declared last and so destroyed first, before atDestruction makes its call. That call is a
    // copy of its own and needs nothing stored in the body.
    Body m_body;
};

// Runs a fixture whole and gives the failures it reported.
std::vector<::testing::TestPartResult> Results(int maximum, bool watched, const Host::Body& body) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // Made after the reporter and so destroyed before it: failures from the constructor, the
        // body, TearDown and the end check in the destructor are all caught.
        Host host(maximum, watched, body);
        // An ASSERT that fails in the body leaves only the body's function, so TearDown still
        // runs. The failure is caught like the kit's own and turns up in the list the caller
        // compares, so a broken step in a body cannot pass unnoticed.
        host.TestBody();
        host.TearDown();
    }
    // Copied only after the inner block, since destroying the host may add results. The array
    // itself cannot be copied or returned.
    std::vector<::testing::TestPartResult> parts;
    for (int i = 0; i < results.size(); ++i)
        parts.push_back(results.GetTestPartResult(i));
    return parts;
}

// The messages of those failures.
std::vector<std::string> Failures(int maximum, bool watched, const Host::Body& body) {
    std::vector<std::string> messages;
    // The temporary vector lives until the loop ends, so message() points at valid text while each
    // message is copied into a string.
    for (const ::testing::TestPartResult& result : Results(maximum, watched, body))
        messages.push_back(result.message());
    return messages;
}

// One window over a symbol, as a host opens and closes it.
bool Open(Host& host, const char* symbol, bool keep = false) {
    // The && matters: the stock key is fetched only once the add has succeeded. Each call takes
    // two things, one use of the entry and one subscription of tick series 1, and Close() gives
    // back one of each.
    return host.pool.AddPoolStockKey(symbol, keep, false) &&
           host.pool.GetPoolStockKey(symbol)->RefTickID(1);
}
// The series goes back before the use, because giving up the last use may store or destroy the
// stock key, and it could then no longer be reached by symbol. Results are ignored, so a body goes
// on when the pool refuses the change.
void Close(Host& host, const char* symbol) {
    host.pool.GetPoolStockKey(symbol)->UnrefTickID(1);
    host.pool.DelPoolStockKey(symbol);
}

TEST(TestKit, SoundHostsPassWhateverThePoolKeeps) {
    struct Case {
        const char* name;
        int maximum;
        bool keep;
    };
    // The same body runs under every way the pool may hold on to a stock key after its last use:
    // not at all, up to a maximum, without limit, and by the keep flag.
    for (const Case& c : {Case{"nothing kept", 0, false}, Case{"a store of 16", 16, false},
                          Case{"no limit", -1, false}, Case{"kept entries", 16, true}}) {
        // Names the case in a failure message, as all cases fail on the same line.
        SCOPED_TRACE(c.name);
        EXPECT_THAT(Failures(c.maximum, true,
                             [&](Host& host) {
                                 ASSERT_TRUE(Open(host, "2330", c.keep));
                                 ASSERT_TRUE(Open(host, "2317", c.keep));
                                 // A second use without a subscription of its own: the uses of
                                 // 2330 go 1, 2, back to 1 with the next line, and to 0 in
                                 // Close(), while its tick series is taken and given back once.
                                 ASSERT_TRUE(host.pool.AddPoolStockKey("2330", c.keep, false));
                                 host.pool.DelPoolStockKey("2330");
                                 Close(host, "2330");
                                 Close(host, "2317");
                             }),
                    IsEmpty());
    }
}

TEST(TestKit, TheCheckLeavesThePoolsMaximumAsItWas) {
    EXPECT_THAT(Failures(16, true,
                         [](Host& host) {
                             ASSERT_TRUE(Open(host, "2330"));
                             Close(host, "2330");
                             host.ExpectWindowsClosed("midway");
                             // The check has to empty the store to tell stored stock keys from
                             // leaked ones. The maximum must read 16 again afterwards, or the rest
                             // of the host's test would run with a different pool.
                             EXPECT_EQ(host.pool.GetMaxUnusedPoolSize(), 16);
                             EXPECT_EQ(host.service.Outstanding(), 0);
                             // The pool goes on as before.
                             ASSERT_TRUE(Open(host, "2317"));
                             Close(host, "2317");
                             // The count was 0 after the check, so both references belong to 2317,
                             // which shows that the store takes stock keys again.
                             EXPECT_EQ(host.service.Outstanding(), 2); // stored again
                         }),
                IsEmpty());
}

TEST(TestKit, AWindowNeverClosedIsNamedWithItsUses) {
    EXPECT_THAT(
        Failures(16, true,
                 [](Host& host) {
                     ASSERT_TRUE(Open(host, "2330"));
                     // Only the subscription is given back. The use taken by Open() stays, so the
                     // report shows one use with the key and the quote it holds, and no series.
                     host.pool.GetPoolStockKey("2330")->UnrefTickID(1);
                 }),
        ElementsAre(AllOf(HasSubstr("after the windows closed"),
                          HasSubstr("registered: 2330 in a watched pool, with 1 use(s)"),
                          HasSubstr("held: key 2330 x1"), HasSubstr("held: quote 2330 x1"))));
}

// Tick series 1 is taken twice, by Open() and by the body, and given back once in Close(), which
// leaves 2 - 1 = 1. The K-line data is taken once and never given back, which also leaves 1. Each
// series gets a failure of its own.
TEST(TestKit, ASeriesLeftOnAStoredKeyIsNamedWithItsId) {
    const std::vector<std::string> failures = Failures(16, true, [](Host& host) {
        ASSERT_TRUE(Open(host, "2330"));
        ASSERT_TRUE(host.pool.GetPoolStockKey("2330")->RefTickID(1));
        ASSERT_TRUE(host.pool.GetPoolStockKey("2330")->AddRefKData(5));
        Close(host, "2330");
    });
    EXPECT_THAT(failures,
                ElementsAre(HasSubstr("tick series 2330/1: 1 RefTickID without its UnrefTickID"),
                            HasSubstr("K-line data 2330 at frequency 5: 1 AddRefKData without "
                                      "its RemoveRefKData")));
}

// A false RefTickID after which the service still holds the reference (it gave no series
// object): the kit says so, and names the call that gives it back. A reference taken twice
// and given back once beside it is not mistaken for one.
TEST(TestKit, AReferenceWithoutItsSeriesIsNamedAsSuch) {
    const std::vector<std::string> failures = Failures(16, true, [](Host& host) {
        ASSERT_TRUE(Open(host, "2330"));
        CStockKey2* key = host.pool.GetPoolStockKey("2330");
        ASSERT_TRUE(key->RefTickID(1)); // a second subscription of the window's series
        // The refusals come after the two good subscriptions of series 1, which need their series
        // object. From here the service takes the reference but gives no object, so the two calls
        // below return false and still leave something to give back.
        host.service.Refuse(zimem::Op::GetTick);
        host.service.Refuse(zimem::Op::GetKData);
        EXPECT_FALSE(key->RefTickID(2));
        EXPECT_FALSE(key->AddRefKData(5));
        Close(host, "2330");
    });
    // Series 1 is left over in the ordinary way (2 taken, 1 given back), so its message must not
    // carry the kReferenceOnly hint. Only series 2 and the K-line data were taken without an
    // object.
    EXPECT_THAT(failures,
                ElementsAre(AllOf(HasSubstr("tick series 2330/1: 1 RefTickID without its "
                                            "UnrefTickID"),
                                  Not(HasSubstr("kReferenceOnly"))),
                            AllOf(HasSubstr("tick series 2330/2: 1 RefTickID without its "
                                            "UnrefTickID; 1 of them the service took without "
                                            "giving the series object"),
                                  HasSubstr("SubscribeTickID tells kReferenceOnly"),
                                  HasSubstr("give such a reference back with UnrefTickID")),
                            AllOf(HasSubstr("K-line data 2330 at frequency 5: 1 AddRefKData"),
                                  HasSubstr("back with RemoveRefKData"))));
}

TEST(TestKit, AChangeRefusedInsideACallbackIsNamedWithTheCallback) {
    const std::vector<std::string> failures = Failures(16, true, [](Host& host) {
        ASSERT_TRUE(Open(host, "2317"));
        // Installed after 2317 is open, so it is the GetStockKey made for 2330 that runs it. The
        // pool refuses to drop 2317 from inside that call and Close() ignores the answer, so 2317
        // stays registered while 2330 opens and closes normally.
        host.service.CallBack(zimem::Op::GetStockKey, [&host] { Close(host, "2317"); });
        ASSERT_TRUE(Open(host, "2330"));
        Close(host, "2330");
    });
    EXPECT_THAT(failures, ElementsAre(AllOf(HasSubstr("registered: 2317 in a watched pool"),
                                            HasSubstr("held: key 2317 x1"),
                                            HasSubstr("callbacks run inside: GetStockKey x1"))));
}

TEST(TestKit, AnUnwatchedPoolsStoreIsReportedAsLeft) {
    // The window is closed properly. What remains is the pool's own store, which with a maximum of
    // 16 keeps the stock key, and the message points to WatchPool as the way to have it emptied.
    EXPECT_THAT(Failures(16, false,
                         [](Host& host) {
                             ASSERT_TRUE(Open(host, "2330"));
                             Close(host, "2330");
                         }),
                ElementsAre(AllOf(HasSubstr("with no pool watched"), HasSubstr("held: key 2330 x1"),
                                  HasSubstr("WatchPool"))));
}

TEST(TestKit, AWatchedPoolOfTheBodyIsUnwatchedAsItGoes) {
    // The fixture's own pool stores nothing here, so anything held can only come from the local
    // pool. That pool is destroyed as the body returns, before TearDown makes its checks.
    EXPECT_THAT(Failures(0, true,
                         [](Host& host) {
                             zikit::CWatchedPool local(16);
                             local.Init(&host.service);
                             ASSERT_TRUE(local.AddPoolStockKey("2330", false, false));
                             ASSERT_TRUE(local.DelPoolStockKey("2330")); // stored
                             host.ExpectWindowsClosed("with the local pool alive");
                             EXPECT_EQ(local.GetMaxUnusedPoolSize(), 16);
                         }),
                IsEmpty()); // its store let go midway; TearDown no longer reads it
}

TEST(TestKit, ASeriesGivenBackOnTheStockKeyARenewalMadeIsNamed) {
    const std::vector<std::string> failures = Failures(16, true, [](Host& host) {
        ASSERT_TRUE(Open(host, "2330"));
        ASSERT_TRUE(host.pool.RenewPoolStockKey("2330")); // its series ends with the old key
        Close(host, "2330");                              // UnrefTickID on the new one
    });
    // Exactly one failure is expected: the series that ended with the old stock key is not also
    // reported as left over, only the UnrefTickID that reached the new one.
    EXPECT_THAT(failures,
                ElementsAre(AllOf(HasSubstr("1 subscription(s) were given back on a stock key "
                                            "that never took them"),
                                  HasSubstr("RemoveTickRef(1) on key 2330"),
                                  HasSubstr("Subscribe again after a renewal"))));
}

TEST(TestKit, AGiveBackWaitingInAWatchedHandlesLayerIsNamed) {
    const std::vector<std::string> failures = Failures(16, true, [](Host& host) {
        // The layer is a member of the host and not a local of the body, so it is still there,
        // with its waiting give-back, when TearDown looks.
        host.handles.reset(new zihandles::CPoolHandles(host.pool));
        host.WatchHandles(*host.handles);
        zihandles::CSymbolHandle use = host.handles->Use("2330");
        ASSERT_TRUE(use);
        // Let go from inside a call of the stock key's own, which the pool refuses to end.
        host.service.CallBack(zimem::Op::Update, [&use] { use.Reset(); });
        ASSERT_TRUE(host.pool.GetPoolStockKey("2330")->UpdateQuote());
        EXPECT_EQ(host.handles->Waiting(), 1u);
    });
    // Stops here when nothing was reported, since front() of an empty vector is undefined. Only
    // the first failure is compared, which leaves room for others about the same entry.
    ASSERT_FALSE(failures.empty());
    EXPECT_THAT(failures.front(), AllOf(HasSubstr("1 give-back(s) still wait in a handles layer"),
                                        HasSubstr("CDeferScope"), HasSubstr("2330")));
}

TEST(TestKit, FaultsFailTheTestWhenTheyHappen) {
    const std::vector<std::string> failures = Failures(0, true, [](Host& host) {
        // Taken straight from the service, around the pool: one reference, so the first Release()
        // balances it and the second is one too many.
        VUZorodir::IStockKey* key = host.service.GetStockKey("2330");
        key->Release();
        key->Release(); // the host's own double release
    });
    ASSERT_FALSE(failures.empty());
    EXPECT_THAT(failures.front(), HasSubstr("fault: double release of key 2330"));
}

TEST(TestKit, TheEndCheckSeesWhatTheHostsObjectsDoAsTheyGo) {
    // The host's object gives a key back twice as it is destroyed, after TearDown passed.
    const std::vector<std::string> failures = Failures(0, true, [](Host& host) {
        VUZorodir::IStockKey* key = host.service.GetStockKey("2330");
        key->Release();
        // The key is captured by value because the body's locals are gone by then. The call runs
        // while the host's members are destroyed, before the base class with the service and its
        // end check.
        host.atDestruction.fnCall = [key] { key->Release(); };
    });
    EXPECT_THAT(failures, ElementsAre(AllOf(HasSubstr("at the end of the test"),
                                            HasSubstr("fault: double release of key 2330"))));
}

TEST(TestKit, FailuresAreReportedAtTheHostsTestAndNameIt) {
    // The fixture is not registered with GoogleTest, so the running test is this one, and its
    // file, line and name are what the kit's failures must carry.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    struct Case {
        const char* name;
        Host::Body body;
    };
    const Case cases[] = {
        {"TearDown's check",
         [](Host& host) {
             ASSERT_TRUE(Open(host, "2330"));
             host.pool.GetPoolStockKey("2330")->UnrefTickID(1);
         }},
        {"the end check",
         [](Host& host) {
             VUZorodir::IStockKey* key = host.service.GetStockKey("2330");
             key->Release();
             host.atDestruction.fnCall = [key] { key->Release(); };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<::testing::TestPartResult> results = Results(16, true, c.body);
        // Without this the loop below would pass over an empty list and prove nothing.
        ASSERT_FALSE(results.empty());
        for (const ::testing::TestPartResult& result : results) {
            EXPECT_STREQ(result.file_name(), test->file());
            EXPECT_EQ(result.line_number(), test->line());
            EXPECT_THAT(result.message(), HasSubstr(name + ": "));
        }
    }
}

// The stock key goes, with series the host took, before TearDown looks.
TEST(TestKit, ASeriesLetGoWithItsStockKeyIsNamed) {
    struct Case {
        const char* name;
        int maximum;
        Host::Body body;
        std::vector<std::string> series; // one failure each
    };
    const std::string tick = "tick series 2330/1: 1 RefTickID without its UnrefTickID";
    const std::string kdata = "K-line data 2330 at frequency 5: 1 AddRefKData without its "
                              "RemoveRefKData";
    // Each body makes the stock key go in a different way while a subscription is still on it. The
    // maximum decides when: with 0 it goes at the last use, with 1 when a newer one is stored,
    // with 16 only when the store is cleared or its pool destroyed.
    const Case cases[] = {
        {"subscribed twice, given back once, nothing stored",
         0,
         [](Host& host) {
             ASSERT_TRUE(Open(host, "2330"));
             ASSERT_TRUE(host.pool.GetPoolStockKey("2330")->RefTickID(1));
             Close(host, "2330");
         },
         {tick}},
        {"closed without its give-backs, nothing stored",
         0,
         [](Host& host) {
             ASSERT_TRUE(Open(host, "2330"));
             ASSERT_TRUE(host.pool.GetPoolStockKey("2330")->AddRefKData(5));
             host.pool.DelPoolStockKey("2330");
         },
         {tick, kdata}},
        {"trimmed from the store",
         1,
         [](Host& host) {
             ASSERT_TRUE(Open(host, "2330"));
             host.pool.DelPoolStockKey("2330"); // stored, still subscribed
             ASSERT_TRUE(Open(host, "2317"));
             Close(host, "2317"); // stored as the newest: 2330 goes
         },
         {tick}},
        {"cleared",
         16,
         [](Host& host) {
             ASSERT_TRUE(Open(host, "2330"));
             host.pool.ClearPoolStockKey();
         },
         {tick}},
        {"in a pool of the test body",
         16,
         [](Host& host) {
             // Open() and Close() work on the fixture's pool, so the steps are written out here.
             // This pool is not watched, yet the series is still reported when its store goes with
             // it at the end of the body.
             CStockkeyPoolMgr2 local(16);
             local.Init(&host.service);
             ASSERT_TRUE(local.AddPoolStockKey("2330", false, false));
             ASSERT_TRUE(local.GetPoolStockKey("2330")->RefTickID(1));
             local.DelPoolStockKey("2330");
         },
         {tick}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One matcher for each series, in the order of the reports, because ElementsAreArray
        // compares by position: the tick series comes before the K-line data.
        std::vector<::testing::Matcher<const std::string&>> expected;
        for (const std::string& series : c.series)
            expected.push_back(AllOf(HasSubstr("after the windows closed, a stock key was let go "
                                               "while it still held a subscription: "),
                                     HasSubstr(series)));
        EXPECT_THAT(Failures(c.maximum, true, c.body), ::testing::ElementsAreArray(expected));
    }
}

TEST(TestKit, SeriesThatARenewalOrASharedSeriesLetsGoAreNotLetGo) {
    struct Case {
        const char* name;
        Host::Body body;
        bool untaken; // the window's UnrefTickID reaches the renewed stock key
    };
    const Case cases[] = {
        {"two windows on one series, nothing stored",
         [](Host& host) {
             // Both series are taken twice and given back twice, so each count is back at 0 before
             // the last use goes and the stock key is destroyed with nothing on it.
             for (int window = 0; window < 2; ++window) {
                 ASSERT_TRUE(Open(host, "2330"));
                 ASSERT_TRUE(host.pool.GetPoolStockKey("2330")->AddRefKData(5));
             }
             for (int window = 0; window < 2; ++window) {
                 host.pool.GetPoolStockKey("2330")->RemoveRefKData(5);
                 Close(host, "2330");
             }
         },
         false},
        {"RenewPoolStockKey",
         [](Host& host) {
             ASSERT_TRUE(Open(host, "2330"));
             ASSERT_TRUE(host.pool.RenewPoolStockKey("2330"));
             Close(host, "2330");
         },
         true},
        {"a service-wide message",
         [](Host& host) {
             ASSERT_TRUE(Open(host, "2330"));
             // Kept in a local because the notification receives only a pointer to these bytes,
             // which must stay valid until the call returns.
             const std::vector<unsigned char> payload = zimem::RenewListedPayload({"2330"});
             ASSERT_EQ(host.pool.DoZQSDataNotify(VUZorodir::kRenewListed,
                                                 reinterpret_cast<LONG_PTR>(payload.data())),
                       1);
             Close(host, "2330");
         },
         true},
        {"a renewal through the handles",
         [](Host& host) {
             host.handles.reset(new zihandles::CPoolHandles(host.pool));
             zihandles::CTickHandle tick = host.handles->Subscribe("2330", 1);
             zihandles::CKDataHandle kdata = host.handles->ReferenceKData("2330", 5);
             ASSERT_TRUE(tick && kdata);
             // Renewing through the layer keeps its handles valid on the new stock key, so their
             // give-backs at the end of the body are accepted, unlike the plain UnrefTickID in the
             // two cases above.
             ASSERT_TRUE(host.handles->Renew("2330"));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> failures = Failures(0, true, c.body);
        if (c.untaken)
            EXPECT_THAT(failures, ElementsAre(HasSubstr("1 subscription(s) were given back on a "
                                                        "stock key that never took them")));
        else
            EXPECT_THAT(failures, IsEmpty());
    }
}

TEST(TestKit, AHandlesSeriesLostToARenewalAroundTheLayerIsNamed) {
    const std::vector<std::string> failures = Failures(16, true, [](Host& host) {
        host.handles.reset(new zihandles::CPoolHandles(host.pool));
        host.WatchHandles(*host.handles);
        // Held by the host so that the handle is still open in TearDown. A local handle would be
        // gone by then, and the layer would have no lost series to name.
        host.openTick = host.handles->Subscribe("2330", 1);
        ASSERT_TRUE(host.openTick);
        ASSERT_TRUE(host.pool.RenewPoolStockKey("2330")); // around the layer
    });
    // Contains, not ElementsAre: the lost series may be reported beside other failures that follow
    // from it, and those are not fixed here.
    EXPECT_THAT(failures, Contains(AllOf(HasSubstr("1 series with handles in a handles layer "
                                                   "are lost"),
                                         HasSubstr("Resync"), HasSubstr("2330: "),
                                         HasSubstr("tick 1 x1 lost"))));
}

TEST(TestKit, AWindowClosedInsideATickNotificationGetsTheDeferScopeHint) {
    const std::vector<std::string> failures = Failures(16, true, [](Host& host) {
        host.handles.reset(new zihandles::CPoolHandles(host.pool)); // not watched
        zihandles::CSymbolHandle use = host.handles->Use("2330");
        zihandles::CTickHandle tick = host.handles->Subscribe("2330", 1);
        ASSERT_TRUE(use && tick);
        // The window closes from inside the tick notification the host passed on.
        host.service.CallBack(zimem::Op::Update, [&] {
            tick.Reset();
            use.Reset();
        });
        VUZorodir::RTDataArgs record = {1, 59900, 3};
        std::vector<VUZorodir::RTDataArgs*> applied;
        ASSERT_TRUE(host.pool.GetPoolStockKey("2330")->OnSymbolTickNotify(&record, 1, applied));
        // Both handles were reset inside the notification, and one give-back is left waiting in
        // the layer. As the layer is not watched, the kit can only infer this from the callback
        // that ran inside Update, hence the hint it gives.
        EXPECT_EQ(host.handles->Waiting(), 1u);
    });
    EXPECT_THAT(failures, Contains(AllOf(HasSubstr("still holds references"),
                                         HasSubstr("callbacks run inside: Update x1"),
                                         HasSubstr("open a zihandles::CDeferScope around the "
                                                   "notification"))));
}

} // namespace
