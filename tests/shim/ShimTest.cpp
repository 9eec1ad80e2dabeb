// The shim (ziDadazAru2Shim.h) over the C interface, natively: a host's session built once
// against the classes and once against the shim must give the same lines, leave the ledger
// balanced, and, whichever allocation fails, reach the host as the shim's failure with every
// reference given back.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "memservice/MemService.h"
#include "tests/shim/Sessions.h"
#include "testsupport/AllocationHook.h"
#include "ziDadazAru2C.h"

namespace {

// The market the session reads: five symbols of its lists and messages, with quote and tick
// values, and one (2603) in the group that message 1 names.
void Populate(zimem::CMemService& service) {
    for (const char* symbol : {"2317", "2454", "2603", "1101"})
        service.AddSymbol(symbol, symbol, 2);
    service.AddSymbol("2330", "TSMC", 2);
    service.Symbol("2330").attr.nAttr110 = 6;
    service.Symbol("2330").attr.nAttr111 = 1;
    service.Symbol("2603").attr.nAttr112 = 3;
    service.SetQuoteField("2330", 1, 59850);
    service.SetQuoteField("2330", 2, 1200);
    service.SetTickField("2330", 1, 0, 1, 777);
}

// The lines of the two builds side by side from the first that differs, so that a failure
// names the call.
std::string FirstDifference(const std::vector<std::string>& lines,
                            const std::vector<std::string>& expected) {
    std::size_t at = 0;
    while (at < lines.size() && at < expected.size() && lines[at] == expected[at])
        ++at;
    if (at == lines.size() && at == expected.size())
        return std::string();
    std::string report = "from line " + std::to_string(at) + ":\n";
    for (std::size_t line = at; line < at + 3; ++line) {
        report += "  shim:    " + (line < lines.size() ? lines[line] : "(none)") + "\n";
        report += "  classes: " + (line < expected.size() ? expected[line] : "(none)") + "\n";
    }
    return report;
}

struct Session {
    zimem::CMemService service;
    Session() { Populate(service); }
};

TEST(ShimSession, GivesTheClassesLines) {
    for (bool callBacks : {false, true}) {
        SCOPED_TRACE(callBacks ? "with calls from inside calls" : "one call at a time");
        Session classes;
        Session shim;
        const std::vector<std::string> expected =
            shimtest::RunThroughClasses(classes.service, callBacks);
        const std::vector<std::string> lines = shimtest::RunThroughShim(shim.service, callBacks);
        EXPECT_EQ(FirstDifference(lines, expected), "");
        EXPECT_TRUE(shim.service.Balanced()) << shim.service.Report();
        EXPECT_EQ(shim.service.Calls(zimem::Op::GetStockKey),
                  classes.service.Calls(zimem::Op::GetStockKey));
        EXPECT_EQ(shim.service.Acquisitions(), classes.service.Acquisitions());
    }
}

TEST(ShimSession, ShowsTheReadmeExample) {
    Session session;
    const std::vector<std::string> shown = shimtest::ShowSymbolThroughShim(session.service);
    EXPECT_EQ(shown, (std::vector<std::string>{"598.50", "599.00"}));
    EXPECT_TRUE(session.service.Balanced()) << session.service.Report();
}

// A host's format helper that throws must not reach the library: the getter fails through
// the hook with ZI_E_HELPER, and nothing is held.
TEST(ShimSession, HelperThatThrowsFailsThroughTheHook) {
    Session session;
    int status = ZI_OK;
    try {
        shimtest::PriceTextWithThrowingHelper(session.service, "2330");
    } catch (const shimtest::ShimFailure& failure) {
        status = failure.status;
    }
    EXPECT_EQ(status, ZI_E_HELPER);
    EXPECT_TRUE(session.service.Balanced()) << session.service.Report();
}

// Every allocation of the session in turn fails, the library's and the host's: the failure
// reaches the test as the shim's hook (or the host's own std::bad_alloc; ZI_E_HELPER where it
// was the host's format helper's), or as a call's
// failure result where the class's comment says so (AddPoolStockKey when no stock key can be
// made), and once the session's pool is gone every service reference has been given back.
TEST(ShimSession, SurvivesEveryAllocationFailing) {
    long failures = 0;
    for (long skip = 0;; ++skip) {
        SCOPED_TRACE("allocation " + std::to_string(skip));
        Session session;
        const long before = zitest::CAllocationHook::Failures();
        int status = ZI_OK;
        zitest::CAllocationHook::FailAfter(skip);
        try {
            shimtest::RunThroughShim(session.service, false);
        } catch (const shimtest::ShimFailure& failure) {
            status = failure.status;
        } catch (const std::bad_alloc&) {
            status = ZI_E_NOMEMORY;
        }
        zitest::CAllocationHook::Disarm();
        ASSERT_TRUE(session.service.Balanced()) << session.service.Report();
        if (zitest::CAllocationHook::Failures() == before)
            break;
        // ZI_E_HELPER: the allocation that failed was the host's format helper's.
        ASSERT_TRUE(status == ZI_OK || status == ZI_E_NOMEMORY || status == ZI_E_HELPER) << status;
        if (status != ZI_OK)
            ++failures;
    }
    EXPECT_GT(failures, 100);
}

} // namespace
