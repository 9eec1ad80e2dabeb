// Reclamation moves every entry without uses into the unused store in symbol order;
// renewal gives a registered entry a new stock key in place, binding the new one before the
// former one goes, and keeps the entry's uses and keep flag.
#include <functional>
#include <string>
#include <vector>

#include "memservice/MemMessages.h"
#include "tests/PoolTest.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class PoolReclaimRenewTest : public PoolTest {
protected:
    // A kept entry whose uses have all been given back, `extra` times more than taken.
    void AddKeptWithoutUse(CStockkeyPoolMgr2& pool, const char* symbol, int extra = 0) {
        ASSERT_TRUE(pool.AddPoolStockKey(symbol, true, false)) << symbol;
        for (int i = 0; i <= extra; ++i)
            ASSERT_TRUE(pool.DelPoolStockKey(symbol)) << symbol;
    }
};

// --- Reclamation ---

TEST_F(PoolReclaimRenewTest, ReclaimsEntriesAtZeroOrBelowOnly) {
    CStockkeyPoolMgr2 pool(-1);
    ASSERT_TRUE(pool.Init(&service));
    AddKeptWithoutUse(pool, "A");
    AddKeptWithoutUse(pool, "B", 2); // count -2
    ASSERT_TRUE(pool.AddPoolStockKey("C", true, false));
    ASSERT_TRUE(pool.AddPoolStockKey("D", false, false));
    ASSERT_EQ(CPoolInspector(pool).UseCountOf("B"), -2);
    CStockKey2* a = pool.GetPoolStockKey("A");
    CStockKey2* b = pool.GetPoolStockKey("B");

    StartLog();
    pool.ReclaimPoolStockKey();
    // Nothing is asked of the service: reclaimed stock keys keep binding and quote.
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_THAT(CPoolInspector(pool).Symbols(), ElementsAre("C", "D"));
    EXPECT_THAT(CPoolInspector(pool).Unused(), ElementsAre(b, a));

    StartLog();
    pool.ReclaimPoolStockKey();
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_THAT(CPoolInspector(pool).Symbols(), ElementsAre("C", "D"));
    EXPECT_THAT(CPoolInspector(pool).Unused(), ElementsAre(b, a));
}

TEST_F(PoolReclaimRenewTest, ReclaimStoresInDescendingKeyOrderAndTrims) {
    CStockkeyPoolMgr2 pool(2);
    ASSERT_TRUE(pool.Init(&service));
    // D waits in the store already; it is the oldest and goes first.
    ASSERT_TRUE(pool.AddPoolStockKey("D", false, false));
    ASSERT_TRUE(pool.DelPoolStockKey("D"));
    for (const char* symbol : {"C", "A", "B"})
        AddKeptWithoutUse(pool, symbol);

    pool.ReclaimPoolStockKey();
    EXPECT_THAT(CPoolInspector(pool).Symbols(), IsEmpty());
    EXPECT_THAT(CPoolInspector(pool).UnusedIds(), ElementsAre("C", "B"));
    EXPECT_EQ(service.OutstandingNamed("key A"), 0);
    EXPECT_EQ(service.OutstandingNamed("key D"), 0);
    EXPECT_EQ(service.OutstandingNamed("key B"), 1);
    EXPECT_EQ(service.OutstandingNamed("key C"), 1);
}

TEST_F(PoolReclaimRenewTest, ReclaimWithMaximumZeroDestroysInKeyOrder) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    for (const char* symbol : {"B", "C", "A"})
        AddKeptWithoutUse(pool, symbol);
    StartLog();
    pool.ReclaimPoolStockKey();
    EXPECT_THAT(TakeLog(),
                ElementsAre("quote A: Release()", "key A: Release()", "quote B: Release()",
                            "key B: Release()", "quote C: Release()", "key C: Release()"));
    EXPECT_THAT(CPoolInspector(pool).Symbols(), IsEmpty());
}

TEST_F(PoolReclaimRenewTest, ReclaimedStockKeyReturnsIntoNewEntry) {
    CStockkeyPoolMgr2 pool(2);
    ASSERT_TRUE(pool.Init(&service));
    AddKeptWithoutUse(pool, "A", 1);
    CStockKey2* key = pool.GetPoolStockKey("A");
    pool.ReclaimPoolStockKey();
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    EXPECT_EQ(pool.GetPoolStockKey("A"), key);
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("A"), 1);
    EXPECT_FALSE(CPoolInspector(pool).KeepOf("A"));
    EXPECT_EQ(Binds(), 1);
    // Without the keep flag the new entry now leaves at zero uses.
    ASSERT_TRUE(pool.DelPoolStockKey("A"));
    EXPECT_EQ(pool.GetPoolStockKey("A"), nullptr);
}

TEST_F(PoolReclaimRenewTest, ReclaimNeedsNoServiceAndReachesEntriesEmptiedByACopy) {
    CStockkeyPoolMgr2 pool(4);
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    ASSERT_TRUE(pool.AddPoolStockKey("B", true, false));
    CStockkeyPoolMgr2 copy(pool);
    // The source gives back the last uses; its own entry of A leaves, B stays kept.
    ASSERT_TRUE(pool.DelPoolStockKey("A"));
    ASSERT_TRUE(pool.DelPoolStockKey("B"));
    ASSERT_THAT(CPoolInspector(copy).Symbols(), ElementsAre("A", "B"));

    copy.ReclaimPoolStockKey();
    EXPECT_THAT(CPoolInspector(copy).Symbols(), IsEmpty());
    EXPECT_THAT(CPoolInspector(pool).Symbols(), ElementsAre("B"));
    // A's stock key, stored by the source already when it left the source's registry, is
    // not stored a second time.
    EXPECT_THAT(CPoolInspector(pool).UnusedIds(), ElementsAre("B", "A"));
}

// --- Renewal ---

TEST_F(PoolReclaimRenewTest, RenewsInPlace) {
    CStockkeyPoolMgr2 pool(4);
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", true, false));
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    ASSERT_TRUE(pool.AddPoolStockKey("B", false, false));
    CStockKey2* former = pool.GetPoolStockKey("A");
    ASSERT_TRUE(former->RefTickID(1));

    StartLog();
    EXPECT_TRUE(pool.RenewPoolStockKey("A"));
    // The new stock key is bound and quoted before the former one gives anything back,
    // and the former one gives each reference back once.
    EXPECT_THAT(TakeLog(),
                ElementsAre("service: GetStockKey(A)", "key A: RequestQuote()", "key A: GetQuote()",
                            "quote A: Update(1)", "tick A/1: Release()", "quote A: Release()",
                            "key A: Release()"));
    CStockKey2* renewed = pool.GetPoolStockKey("A");
    EXPECT_NE(renewed, former);
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("A"), 2);
    EXPECT_TRUE(CPoolInspector(pool).KeepOf("A"));
    EXPECT_EQ(pool.UseCount(renewed), 2);
    // The former stock key is not stored for reuse.
    EXPECT_THAT(CPoolInspector(pool).Unused(), IsEmpty());
    EXPECT_EQ(service.OutstandingNamed("key A"), 1);
    EXPECT_EQ(service.OutstandingNamed("quote A"), 1);
    EXPECT_EQ(service.OutstandingNamed("tick A/1"), 0);
    EXPECT_THAT(CPoolInspector(pool).Symbols(), ElementsAre("A", "B"));
}

// The entry holds the new stock key before it lets go of the former one: what the former's
// releases call back finds the entry renewed, never empty.
TEST_F(PoolReclaimRenewTest, TheFormerStockKeyGoesOnceTheEntryHoldsTheNewOne) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    CStockKey2* former = pool.GetPoolStockKey("A");
    std::vector<CStockKey2*> seen; // the entry's stock key at each of the former's releases
    service.CallBack(
        zimem::Op::Release, [&] { seen.push_back(pool.GetPoolStockKey("A")); }, -1, "A");
    ASSERT_TRUE(pool.RenewPoolStockKey("A"));
    service.ClearCallBacks();
    CStockKey2* renewed = pool.GetPoolStockKey("A");
    ASSERT_NE(renewed, former);
    EXPECT_THAT(seen, ElementsAre(renewed, renewed)); // its quote, then its key
}

TEST_F(PoolReclaimRenewTest, RenewsKeptEntryWithoutUses) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    AddKeptWithoutUse(pool, "A", 1);
    CStockKey2* former = pool.GetPoolStockKey("A");
    EXPECT_TRUE(pool.RenewPoolStockKey("A"));
    EXPECT_NE(pool.GetPoolStockKey("A"), former);
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("A"), -1);
    EXPECT_TRUE(CPoolInspector(pool).KeepOf("A"));
}

TEST_F(PoolReclaimRenewTest, RenewTakesStoredStockKeyOfSameIdentifier) {
    CStockkeyPoolMgr2 pool(4);
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("2330.TW", false, false));
    CStockKey2* former = pool.GetPoolStockKey("2330.TW");
    // Registered under the alias, the second stock key has the same full identifier and
    // waits in the store once its use is given back.
    ASSERT_TRUE(pool.AddPoolStockKey("2330", false, false));
    CStockKey2* stored = pool.GetPoolStockKey("2330");
    ASSERT_TRUE(pool.DelPoolStockKey("2330"));
    ASSERT_THAT(CPoolInspector(pool).Unused(), ElementsAre(stored));
    const long binds = Binds();

    StartLog();
    EXPECT_TRUE(pool.RenewPoolStockKey("2330.TW"));
    EXPECT_THAT(TakeLog(), ElementsAre("key 2330.TW: GetAttr(0)", "quote 2330.TW: Update(1)",
                                       "quote 2330.TW: Release()", "key 2330.TW: Release()"));
    EXPECT_EQ(Binds(), binds);
    EXPECT_EQ(pool.GetPoolStockKey("2330.TW"), stored);
    EXPECT_NE(stored, former);
    EXPECT_THAT(CPoolInspector(pool).Unused(), IsEmpty());
    EXPECT_EQ(service.OutstandingNamed("key 2330.TW"), 1);
}

TEST_F(PoolReclaimRenewTest, RenewRefusesWithoutServiceOrEntry) {
    CStockkeyPoolMgr2 pool(4);
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    CStockKey2* key = pool.GetPoolStockKey("A");
    CStockkeyPoolMgr2 copy(pool);

    StartLog();
    EXPECT_FALSE(pool.RenewPoolStockKey("B"));
    EXPECT_FALSE(pool.RenewPoolStockKey("a"));
    EXPECT_FALSE(pool.RenewPoolStockKey(""));
    EXPECT_FALSE(copy.RenewPoolStockKey("A"));
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_EQ(pool.GetPoolStockKey("A"), key);
    EXPECT_EQ(pool.GetPoolStockKey("B"), nullptr);
    EXPECT_THAT(CPoolInspector(pool).Symbols(), ElementsAre("A"));
}

TEST_F(PoolReclaimRenewTest, RenewalThroughACopyReachesTheSource) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    CStockKey2* former = pool.GetPoolStockKey("A");
    CStockkeyPoolMgr2 copy(pool);
    ASSERT_TRUE(copy.Init(&service));

    EXPECT_TRUE(copy.RenewPoolStockKey("A"));
    EXPECT_NE(pool.GetPoolStockKey("A"), former);
    EXPECT_EQ(pool.GetPoolStockKey("A"), copy.GetPoolStockKey("A"));
    EXPECT_EQ(service.OutstandingNamed("key A"), 1);

    CStockKey2* renewed = pool.GetPoolStockKey("A");
    EXPECT_TRUE(pool.RenewPoolStockKey("A"));
    EXPECT_NE(copy.GetPoolStockKey("A"), renewed);
    EXPECT_EQ(pool.GetPoolStockKey("A"), copy.GetPoolStockKey("A"));
    EXPECT_EQ(service.OutstandingNamed("key A"), 1);
}

// A manager sharing the entry stored its stock key while the entry still holds it: the
// store's match is the stock key to be replaced, never its renewal. The entry gets a new
// one, bound anew, and the store keeps what it held.
TEST_F(PoolReclaimRenewTest, RenewalNeverTakesTheEntrysOwnStockKeyFromTheStore) {
    struct Way {
        const char* name;
        std::function<bool(CStockkeyPoolMgr2&)> renew;
    };
    static const std::vector<unsigned char> listed = zimem::RenewListedPayload({"A"});
    const Way ways[] = {
        {"RenewPoolStockKey", [](CStockkeyPoolMgr2& p) { return p.RenewPoolStockKey("A"); }},
        {"message 2",
         [](CStockkeyPoolMgr2& p) {
             return p.DoZQSDataNotify(2, reinterpret_cast<LONG_PTR>(listed.data())) == 1;
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        CStockkeyPoolMgr2 a(4);
        ASSERT_TRUE(a.Init(&service));
        ASSERT_TRUE(a.AddPoolStockKey("A", false, false));
        CStockkeyPoolMgr2 b(a);
        ASSERT_TRUE(b.Init(&service));
        CStockKey2* former = b.GetPoolStockKey("A");
        ASSERT_TRUE(a.DelPoolStockKey("A")); // into the shared store; b's entry still has it
        ASSERT_EQ(CPoolInspector(b).Unused(), std::vector<CStockKey2*>{former});
        const long binds = service.Calls(zimem::Op::GetStockKey);

        EXPECT_TRUE(way.renew(b));
        EXPECT_NE(b.GetPoolStockKey("A"), former);
        EXPECT_EQ(service.Calls(zimem::Op::GetStockKey), binds + 1);
        EXPECT_EQ(CPoolInspector(b).Unused(), std::vector<CStockKey2*>{former});
        EXPECT_EQ(service.OutstandingNamed("key A"), 2); // the stored one and the new one
    }
}

// Binding succeeds even when the service gives no key, so renewal then leaves the entry with
// an unbound stock key instead of the former one: the host asked for a rebuild, and a
// symbol the service no longer knows answers as unbound.
TEST_F(PoolReclaimRenewTest, RenewalWithoutKeyFromServiceLeavesUnboundStockKey) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    service.Refuse(zimem::Op::GetStockKey);
    EXPECT_TRUE(pool.RenewPoolStockKey("A"));
    EXPECT_EQ(pool.GetPoolStockKey("A")->GetAttrFieldString(1, 8, -1), "UnDefine");
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("A"), 1);
    EXPECT_EQ(service.Outstanding(), 0);
}

} // namespace
