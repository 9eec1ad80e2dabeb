// The test kit's checks phase by phase: what a fixture's TearDown reports itself, apart
// from its end check; that a report is made once; that a service destroyed early fails its
// own test and not the next; and that a watched pool gone is reached by no later check.
// Each fixture runs whole with its failures caught, phase by phase.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "memservice/MemService.h"
#include "pool/StockkeyPoolMgr2.h"
#include "stockkey/StockKey2.h"
#include "testkit/HostTest.h"

namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A host's fixture: one watched pool over one symbol, and the body of the test.
class Kit : public zikit::CHostTest {
public:
    using Body = std::function<void(Kit&)>;
    explicit Kit(Body body) : m_body(std::move(body)) {
        service.AddSymbol("2330", "TSMC", 2);
        pool.Init(&service);
        WatchPool(pool);
    }
    void TestBody() override { m_body(*this); }
    using CHostTest::ExpectWindowsClosed;
    using CHostTest::service;
    using CHostTest::TearDown;

    CStockkeyPoolMgr2 pool{16};

private:
    Body m_body;
};

// Adds the messages of the failures reported while it lives to `into`.
class Caught {
public:
    explicit Caught(std::vector<std::string>& into)
        : m_into(into),
          m_reporter(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                     &m_results) {}
    ~Caught() {
        for (int i = 0; i < m_results.size(); ++i)
            m_into.push_back(m_results.GetTestPartResult(i).message());
    }
    Caught(const Caught&) = delete;
    Caught& operator=(const Caught&) = delete;

private:
    std::vector<std::string>& m_into;
    ::testing::TestPartResultArray m_results;
    ::testing::ScopedFakeTestPartResultReporter m_reporter;
};

// What a fixture reported: made and run, in TearDown, and as it was destroyed.
struct Phases {
    std::vector<std::string> body, tearDown, end;
};

// Runs a fixture whole; `beforeEnd` runs between TearDown and the fixture's destruction.
Phases RunWhole(const Kit::Body& body, const Kit::Body& beforeEnd = nullptr) {
    Phases phases;
    std::unique_ptr<Kit> kit;
    {
        Caught caught(phases.body);
        kit.reset(new Kit(body));
        kit->TestBody();
    }
    {
        Caught caught(phases.tearDown);
        kit->TearDown();
    }
    if (beforeEnd)
        beforeEnd(*kit);
    {
        Caught caught(phases.end);
        kit.reset();
    }
    return phases;
}

// A window on 2330 whose stock key is renewed around it: its series goes back on a stock
// key that never took it.
void CloseAfterARenewal(Kit& kit) {
    ASSERT_TRUE(kit.pool.AddPoolStockKey("2330", false, false));
    ASSERT_TRUE(kit.pool.GetPoolStockKey("2330")->RefTickID(1));
    ASSERT_TRUE(kit.pool.RenewPoolStockKey("2330"));
    kit.pool.GetPoolStockKey("2330")->UnrefTickID(1);
    kit.pool.DelPoolStockKey("2330");
}

TEST(TestKitPhases, TearDownFailsOnAFaultItself) {
    const Phases phases = RunWhole([](Kit& kit) {
        VUZorodir::IStockKey* key = kit.service.GetStockKey("2330");
        key->Release();
        key->Release();
    });
    EXPECT_THAT(phases.body, IsEmpty());
    EXPECT_THAT(phases.tearDown, ElementsAre(AllOf(HasSubstr("after the windows closed"),
                                                   HasSubstr("double release of key 2330"))));
}

TEST(TestKitPhases, AnUntakenGiveBackIsReportedOnce) {
    const Phases phases = RunWhole([](Kit& kit) {
        CloseAfterARenewal(kit);
        kit.ExpectWindowsClosed("midway");
    });
    EXPECT_THAT(phases.body, ElementsAre(AllOf(HasSubstr("midway"),
                                               HasSubstr("on a stock key that never took them"))));
    EXPECT_THAT(phases.tearDown, IsEmpty());
    EXPECT_THAT(phases.end, IsEmpty());
}

// A pool made where a watched pool was, and not watched itself, keeps its store through
// TearDown: a check that still reached the watched pool's address would empty it.
TEST(TestKitPhases, AWatchedPoolGoneIsReachedByNoLaterCheck) {
    alignas(zikit::CWatchedPool) unsigned char room[sizeof(zikit::CWatchedPool)];
    CStockkeyPoolMgr2* other = nullptr;
    long heldAfterTearDown = -1;
    const Phases phases = RunWhole(
        [&](Kit& kit) {
            (new (room) zikit::CWatchedPool(16))->~CWatchedPool();
            other = new (room) CStockkeyPoolMgr2(16);
            other->Init(&kit.service);
            ASSERT_TRUE(other->AddPoolStockKey("2330", false, false));
            ASSERT_TRUE(other->DelPoolStockKey("2330")); // stored
        },
        [&](Kit& kit) {
            heldAfterTearDown = kit.service.OutstandingNamed("key 2330");
            if (other)
                other->~CStockkeyPoolMgr2();
        });
    EXPECT_THAT(phases.body, IsEmpty());
    EXPECT_EQ(heldAfterTearDown, 1);
    // Reported as any unwatched pool's store is.
    EXPECT_THAT(phases.tearDown, ElementsAre(HasSubstr("key 2330")));
    EXPECT_THAT(phases.end, IsEmpty());
}

// A service destroyed with references outstanding fails its own test and not the next one.
// The kit's environment fails the whole run when a service goes so, so both tests run in a
// child process, which prints what the second one reported and exits.
TEST(TestKitPhasesDeathTest, AServiceDestroyedEarlyFailsOnlyItsOwnTest) {
    const auto twoTests = [] {
        const Phases early = RunWhole([](Kit&) {
            CStockkeyPoolMgr2 other(4);
            zimem::CMemService second; // destroyed before the manager bound to it
            second.AddSymbol("2454", "MediaTek", 1);
            other.Init(&second);
            other.AddPoolStockKey("2454", false, false);
        });
        const Phases next = RunWhole([](Kit& kit) {
            ASSERT_TRUE(kit.pool.AddPoolStockKey("2330", false, false));
            ASSERT_TRUE(kit.pool.DelPoolStockKey("2330"));
        });
        int failures = 0;
        for (const std::vector<std::string>* phase : {&next.body, &next.tearDown, &next.end}) {
            for (const std::string& message : *phase) {
                std::fprintf(stderr, "the next test reported: %s\n", message.c_str());
                ++failures;
            }
        }
        bool earlyFailed = false;
        for (const std::string& message : early.end)
            earlyFailed =
                earlyFailed || message.find("destroyed during this test") != std::string::npos;
        if (!earlyFailed)
            std::fputs("the test that destroyed the service passed\n", stderr);
        std::exit(failures == 0 && earlyFailed ? 0 : 1);
    };
    EXPECT_EXIT(twoTests(), ::testing::ExitedWithCode(0), "");
}

} // namespace
