// What the in-memory service's ledger says beyond its objects: the series that live keys
// still subscribe, and the refusals and callbacks of a test, in Report(); and what a key
// leaves of its own attribute record once it is released.
#include <cstring>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "memservice/MemService.h"
#include "stockkey/StockKey2.h"
#include "tests/ServiceTest.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class MemServiceLedgerTest : public ServiceTest {
protected:
    void SetUp() override { service.AddSymbol("A", "Alpha", 2); }
};

TEST_F(MemServiceLedgerTest, SeriesHeldCountsEachLiveKeysSubscriptions) {
    CStockKey2 first;
    CStockKey2 second;
    ASSERT_TRUE(first.Create(&service, "A", false));
    ASSERT_TRUE(second.Create(&service, "A", false));
    ASSERT_TRUE(first.RefTickID(1));
    ASSERT_TRUE(first.RefTickID(1)); // a second AddTickRef on the same key
    ASSERT_TRUE(second.RefTickID(1));
    ASSERT_TRUE(second.AddRefKData(5));
    ASSERT_TRUE(first.UnrefTickID(1));

    const auto held = service.SeriesHeld();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].strSymbol, "A");
    EXPECT_FALSE(held[0].bKData);
    EXPECT_EQ(held[0].nNumber, 1);
    EXPECT_EQ(held[0].nCount, 2); // one on each key
    EXPECT_TRUE(held[1].bKData);
    EXPECT_EQ(held[1].nNumber, 5);
    EXPECT_EQ(held[1].nCount, 1);
    EXPECT_THAT(service.Report(),
                HasSubstr("subscribed: tick series A/1 x2 (AddTickRef without RemoveTickRef)"));
    EXPECT_THAT(service.Report(), HasSubstr("subscribed: K-line data A/5 x1"));
}

TEST_F(MemServiceLedgerTest, ASubscriptionEndsWithItsKey) {
    {
        CStockKey2 key;
        ASSERT_TRUE(key.Create(&service, "A", false));
        ASSERT_TRUE(key.RefTickID(1));
        ASSERT_TRUE(key.RefTickID(1));
        ASSERT_TRUE(key.UnrefTickID(1));
        EXPECT_EQ(service.SeriesHeld().size(), 1u);
    } // its Release gives the tick object back, not the second AddTickRef
    EXPECT_THAT(service.SeriesHeld(), IsEmpty());
    EXPECT_EQ(service.Symbol("A").mapTickRefs[1], 1); // the symbol's count keeps it
}

TEST_F(MemServiceLedgerTest, TakingBackWhatAKeyNeverTookHoldsNothingOnIt) {
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "A", false));
    EXPECT_TRUE(key.UnrefTickID(3)); // the service accepts it
    EXPECT_THAT(service.SeriesHeld(), IsEmpty());
    EXPECT_EQ(service.Symbol("A").mapTickRefs[3], -1);
    ASSERT_TRUE(key.RefTickID(3));
    EXPECT_EQ(service.SeriesHeld().size(), 1u);
    ASSERT_TRUE(key.UnrefTickID(3));
}

// Without a quarantine a key is freed by its last release: nothing of it may be touched
// after (the sanitizer build sees it), its own attribute record included.
TEST_F(MemServiceLedgerTest, AKeyFreedByItsLastReleaseIsNotTouchedAfter) {
    service.SetQuarantine(0);
    service.Symbol("A").bAttrPerKey = true;
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "A", false));
    ASSERT_NE(key.GetAttr(), nullptr);
    key.Release();
    EXPECT_EQ(service.Outstanding(), 0);
}

// With the quarantine, a key's own record is scribbled over at the key's last release and
// kept with it: a read after the release gives none of the values the record had, whatever
// the build.
TEST_F(MemServiceLedgerTest, AKeysOwnRecordIsScribbledOverAtItsLastRelease) {
    service.Symbol("A").bAttrPerKey = true;
    service.Symbol("A").attr.nAttr110 = 6;
    VUZorodir::IStockKey* key = service.GetStockKey("A");
    const VUZorodir::StockAttr* attr = key->GetAttr(0);
    ASSERT_NE(attr, nullptr);
    ASSERT_EQ(attr->nDecimal, 2);
    key->Release();
    EXPECT_EQ(service.Outstanding(), 0);
    EXPECT_LT(attr->nDecimal, 0);
    EXPECT_LT(attr->nAttr110, 0);
    EXPECT_LT(attr->nAttr112, 0);
    EXPECT_EQ(std::memchr(attr->szSymbolID, '\0', sizeof attr->szSymbolID), nullptr);
    EXPECT_TRUE(service.Faults().empty()) << service.Report(); // reading is no call
}

TEST_F(MemServiceLedgerTest, ReportCountsRefusalsAndCallbacksByCall) {
    EXPECT_THAT(service.Report(), Not(HasSubstr("refused:")));
    EXPECT_THAT(service.Report(), Not(HasSubstr("callbacks run inside:")));
    service.Refuse(zimem::Op::GetStockKey, 2);
    service.CallBack(
        zimem::Op::GetStockKey, [] {}, 3);
    CStockKey2 key;
    for (int i = 0; i < 3; ++i)
        key.Create(&service, "A", false);
    EXPECT_EQ(service.Refusals(zimem::Op::GetStockKey), 2);
    EXPECT_EQ(service.CallBacksRun(zimem::Op::GetStockKey), 3);
    EXPECT_EQ(service.CallBacksRun(zimem::Op::Release), 0);
    service.RefuseAlways(zimem::Op::AddTickRef);
    EXPECT_FALSE(key.RefTickID(1));
    EXPECT_THAT(service.Report(), HasSubstr("refused: GetStockKey x2, AddTickRef x1\n"));
    EXPECT_THAT(service.Report(), HasSubstr("callbacks run inside: GetStockKey x3\n"));
}

} // namespace
