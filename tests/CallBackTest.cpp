// Calls made from inside a call: the service calls back into the host from inside one of its
// operations, and the host calls the same manager (or one sharing its store) or the same
// stock key again. Changes are refused then, with the call's failure result, and reading
// calls answer; the outer call goes on as though nothing had been called. Each case here
// used to pull a map node or an entry from under a walk, a lookup or a binding.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "memservice/MemMessages.h"
#include "tests/PoolTest.h"
#include "tests/StockKeyNotifications.h"

using ::testing::ElementsAre;
using zimem::Op;

namespace {

class CallBackTest : public PoolTest {
protected:
    void TearDown() override {
        service.ClearCallBacks();
        PoolTest::TearDown();
    }

    // The next call of `op` (for `symbol` only, when given) runs `inner` inside it, which
    // gives the result of the library call it makes; Inner() collects them.
    void During(Op op, std::function<long()> inner, const std::string& symbol = std::string()) {
        service.CallBack(
            op, [this, inner] { m_vecInner.push_back(inner()); }, 1, symbol);
    }
    const std::vector<long>& Inner() const { return m_vecInner; }

    static LONG_PTR Address(const std::vector<unsigned char>& bytes) {
        return reinterpret_cast<LONG_PTR>(bytes.data());
    }

private:
    std::vector<long> m_vecInner;
};

// --- The manager ---

// Every change a callback can ask for, made from inside one of the manager's calls: each is
// refused and changes nothing.
TEST_F(CallBackTest, ChangesFromInsideAManagersCallAreRefused) {
    struct Change {
        const char* name;
        std::function<long(CStockkeyPoolMgr2&)> call;
        long refused;
    };
    const Change changes[] = {
        {"AddPoolStockKey new",
         [](CStockkeyPoolMgr2& p) { return p.AddPoolStockKey("C", false, false); }, 0},
        {"AddPoolStockKey known",
         [](CStockkeyPoolMgr2& p) { return p.AddPoolStockKey("B", false, false); }, 0},
        {"DelPoolStockKey", [](CStockkeyPoolMgr2& p) { return p.DelPoolStockKey("B"); }, 0},
        {"DelPoolStockKey by key",
         [](CStockkeyPoolMgr2& p) { return p.DelPoolStockKey(p.GetPoolStockKey("B")); }, 0},
        {"RenewPoolStockKey", [](CStockkeyPoolMgr2& p) { return p.RenewPoolStockKey("B"); }, 0},
        {"ClearPoolStockKey",
         [](CStockkeyPoolMgr2& p) {
             p.ClearPoolStockKey();
             return 0L;
         },
         0},
        {"ReclaimPoolStockKey",
         [](CStockkeyPoolMgr2& p) {
             p.ReclaimPoolStockKey();
             return 0L;
         },
         0},
        {"SetMaxUnusedPoolSize",
         [](CStockkeyPoolMgr2& p) {
             p.SetMaxUnusedPoolSize(0);
             return 0L;
         },
         0},
        {"CheckStockkey",
         [](CStockkeyPoolMgr2& p) {
             p.CheckStockkey("C,D", false);
             return 0L;
         },
         0},
        {"AddPoolStockKeys", [](CStockkeyPoolMgr2& p) { return p.AddPoolStockKeys("C", true); }, 0},
        {"AddQuoteListWithData",
         [](CStockkeyPoolMgr2& p) {
             return static_cast<long>(p.AddQuoteListWithData("C", true, false));
         },
         0},
        {"DoZQSDataNotify",
         [](CStockkeyPoolMgr2& p) {
             static const unsigned char zero[2] = {0, 0};
             return p.DoZQSDataNotify(1, reinterpret_cast<LONG_PTR>(zero));
         },
         0},
        {"assignment",
         [](CStockkeyPoolMgr2& p) {
             CStockkeyPoolMgr2 other(4);
             p = other;
             return 0L;
         },
         0},
        {"swap",
         [](CStockkeyPoolMgr2& p) {
             CStockkeyPoolMgr2 other(4);
             p.swap(other);
             return 0L;
         },
         0},
        {"swap by a manager that shares nothing",
         [](CStockkeyPoolMgr2& p) {
             CStockkeyPoolMgr2 other(4);
             other.swap(p);
             return 0L;
         },
         0},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        CStockkeyPoolMgr2 pool(4);
        ASSERT_TRUE(pool.Init(&service));
        ASSERT_TRUE(pool.AddPoolStockKey("B", false, false));
        ASSERT_TRUE(pool.AddPoolStockKey("D", false, false));
        ASSERT_TRUE(pool.DelPoolStockKey("D")); // one stock key in the store
        const std::vector<PoolEntryView> entries = CPoolInspector(pool).Entries();
        const std::vector<CStockKey2*> unused = CPoolInspector(pool).Unused();
        const std::size_t proxyCalls = zqproxy::Calls().size();
        const long callsBefore = service.CallBacksRun();

        During(
            Op::GetStockKey, [&] { return change.call(pool); }, "A");
        ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
        ASSERT_EQ(service.CallBacksRun(), callsBefore + 1);
        EXPECT_EQ(Inner().back(), change.refused);

        // A registered beside what was there, nothing else changed.
        const std::vector<PoolEntryView> after = CPoolInspector(pool).Entries();
        ASSERT_EQ(after.size(), entries.size() + 1);
        EXPECT_EQ(after[0].strSymbol, "A");
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(after[i + 1].strSymbol, entries[i].strSymbol);
            EXPECT_EQ(after[i + 1].nUseCount, entries[i].nUseCount);
            EXPECT_EQ(after[i + 1].pStockKey, entries[i].pStockKey);
        }
        EXPECT_EQ(CPoolInspector(pool).Unused(), unused);
        EXPECT_EQ(zqproxy::Calls().size(), proxyCalls);
        EXPECT_GT(pool.GetMaxUnusedPoolSize(), 0);

        // The refusal lasts only while the outer call is under way.
        EXPECT_TRUE(pool.DelPoolStockKey("B"));
        EXPECT_EQ(pool.GetPoolStockKey("B"), nullptr);
    }
}

// A manager that shares nothing with the one whose call is under way may take its parts by
// assignment, as a copy made at the same point does: only its own books change.
TEST_F(CallBackTest, AssignmentFromInsideACallToAManagerThatSharesNothingTakesEffect) {
    CStockkeyPoolMgr2 pool(4);
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("B", false, false));
    CStockkeyPoolMgr2 stranger(2);
    ASSERT_TRUE(stranger.Init(&service));
    ASSERT_TRUE(stranger.AddPoolStockKey("D", false, false));
    CStockkeyPoolMgr2 sharing(pool);
    std::unique_ptr<CStockkeyPoolMgr2> copy;
    service.CallBack(Op::GetStockKey, [&] {
        copy.reset(new CStockkeyPoolMgr2(pool));
        stranger = pool;
        sharing = stranger; // shares the store whose call is under way: refused
    });
    ASSERT_TRUE(pool.AddPoolStockKey("C", false, false));
    ASSERT_TRUE(copy);
    auto symbols = [](CStockkeyPoolMgr2& manager) {
        std::vector<std::string> names;
        for (const PoolEntryView& entry : CPoolInspector(manager).Entries())
            names.push_back(entry.strSymbol + " x" + std::to_string(entry.nUseCount));
        return names;
    };
    EXPECT_EQ(symbols(stranger), symbols(*copy));
    EXPECT_EQ(symbols(stranger), std::vector<std::string>{"B x1"});
    EXPECT_EQ(stranger.GetPoolStockKey("D"), nullptr); // its own entry let go
    EXPECT_EQ(stranger.GetPoolStockKey("B"), pool.GetPoolStockKey("B"));
    EXPECT_EQ(stranger.GetMaxUnusedPoolSize(), 4);           // the source's store
    EXPECT_EQ(CPoolInspector(sharing).Entries().size(), 1u); // B only, as when copied
    // Now one of pool's sharers: a use given back through it is given back for pool too.
    EXPECT_TRUE(stranger.DelPoolStockKey("B"));
    EXPECT_EQ(pool.UseCount(pool.GetPoolStockKey("B")), 0);
}

TEST_F(CallBackTest, ReadingFromInsideAManagersCallAnswers) {
    CStockkeyPoolMgr2 pool(4);
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("B", false, false));
    ASSERT_TRUE(pool.AddPoolStockKey("B", false, false));
    CStockKey2* keyB = pool.GetPoolStockKey("B");
    CStockKey2* seen = nullptr;
    CStockKey2* found = nullptr;
    long uses = 0;
    service.CallBack(Op::GetStockKey, [&] {
        seen = pool.GetPoolStockKey("B");
        found = pool.Search("Name B");
        uses = pool.UseCount(keyB);
    });
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    EXPECT_EQ(seen, keyB);
    EXPECT_EQ(found, keyB);
    EXPECT_EQ(uses, 2);
}

// The binding of a registry's ninth entry comes after its index has moved to a larger table
// and before the entry is in it: from inside, every entry is found where it was and the new
// symbol not yet; after it, the index holds all nine.
TEST_F(CallBackTest, ReadingFromInsideTheBindingThatGrowsTheIndexAnswers) {
    CStockkeyPoolMgr2 pool(0);
    ASSERT_TRUE(pool.Init(&service));
    std::vector<CString> symbols;
    std::vector<CStockKey2*> keys;
    for (int i = 1; i <= 8; ++i) {
        symbols.push_back(CString(("S" + std::to_string(i)).c_str()));
        ASSERT_TRUE(pool.AddPoolStockKey(symbols.back(), false, false));
        keys.push_back(pool.GetPoolStockKey(symbols.back()));
    }
    std::vector<CStockKey2*> seen;
    CStockKey2* ninth = keys.front();
    service.CallBack(Op::GetStockKey, [&] {
        for (const CString& symbol : symbols)
            seen.push_back(pool.GetPoolStockKey(symbol));
        ninth = pool.GetPoolStockKey("S9");
    });
    ASSERT_TRUE(pool.AddPoolStockKey("S9", false, false));
    EXPECT_EQ(seen, keys);
    EXPECT_EQ(ninth, nullptr);
    EXPECT_NE(pool.GetPoolStockKey("S9"), nullptr);
    EXPECT_TRUE(CPoolInspector(pool).IndexAgrees());
}

// A manager copied from the one whose call is under way shares its entries and store, so it
// refuses too; a manager of its own does not.
TEST_F(CallBackTest, ManagersSharingTheStoreRefuseTogether) {
    CStockkeyPoolMgr2 pool(4);
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("B", false, false));
    CStockkeyPoolMgr2 copy(pool);
    ASSERT_TRUE(copy.Init(&service));
    CStockkeyPoolMgr2 stranger(4);
    ASSERT_TRUE(stranger.Init(&service));

    During(
        Op::GetStockKey, [&] { return copy.DelPoolStockKey("B") ? 1L : 0L; }, "A");
    During(
        Op::GetQuote, [&] { return stranger.AddPoolStockKey("C", false, false) ? 1L : 0L; }, "A");
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    EXPECT_THAT(Inner(), ElementsAre(0, 1));
    EXPECT_EQ(CPoolInspector(copy).UseCountOf("B"), 1);
    EXPECT_THAT(CPoolInspector(stranger).Symbols(), ElementsAre("C"));
}

// The last other manager sharing the store goes from inside the destructor's first release:
// the store is then the dying manager's alone, and its stock keys go under the same mark, so
// that a change asked for from inside their releases is refused as from the first.
TEST_F(CallBackTest, DestructorRefusesChangesWhenItsStoreBecomesItsOwnOnTheWay) {
    auto pool = std::make_unique<CStockkeyPoolMgr2>(4);
    CStockkeyPoolMgr2* const dying = pool.get();
    ASSERT_TRUE(pool->Init(&service));
    ASSERT_TRUE(pool->AddPoolStockKey("A", false, false));
    ASSERT_TRUE(pool->DelPoolStockKey("A")); // A's stock key in the store
    auto sharing = std::make_unique<CStockkeyPoolMgr2>(*pool);
    ASSERT_TRUE(pool->AddPoolStockKey("B", false, false)); // the dying manager's alone

    std::vector<long> changes; // what each release asked of the dying manager
    service.CallBack(
        Op::Release,
        [&] {
            sharing.reset();
            // Until one takes effect: what it made would outlive the books.
            if (changes.size() < 16 && (changes.empty() || changes.back() == 0))
                changes.push_back(dying->AddPoolStockKey("C", false, false) ? 1 : 0);
        },
        -1);
    pool.reset();
    service.ClearCallBacks();
    ASSERT_FALSE(changes.empty());
    EXPECT_THAT(changes, ::testing::Each(0));
    EXPECT_TRUE(service.Faults().empty()) << service.Report();
    EXPECT_TRUE(service.Balanced()) << service.Report();
}

// The walks and lookups that used to read freed memory when a callback changed the
// registry: each outer call now ends as it would without the callback.
TEST_F(CallBackTest, WalksAndLookupsSurviveCallbacksThatTryToChangeTheRegistry) {
    const std::vector<unsigned char> groupZero = {0, 0};
    const std::vector<unsigned char> listedB = zimem::RenewListedPayload({"B"});
    struct Case {
        const char* name;
        Op op;
        const char* symbol;
        std::function<long(CStockkeyPoolMgr2&)> inner;
        std::function<long(CStockkeyPoolMgr2&)> outer;
        long outerResult;
    };
    const Case cases[] = {
        {"message 1 while an entry is erased", Op::GetAttr, "B",
         [](CStockkeyPoolMgr2& p) { return p.DelPoolStockKey("C") ? 1L : 0L; },
         [&](CStockkeyPoolMgr2& p) { return p.DoZQSDataNotify(1, Address(groupZero)); }, 1},
        {"message 1 while the registry is cleared", Op::Release, "A",
         [](CStockkeyPoolMgr2& p) {
             p.ClearPoolStockKey();
             return 0L;
         },
         [&](CStockkeyPoolMgr2& p) { return p.DoZQSDataNotify(1, Address(groupZero)); }, 1},
        {"message 2 while the renewed entry is erased", Op::GetStockKey, "B",
         [](CStockkeyPoolMgr2& p) { return p.DelPoolStockKey("B") ? 1L : 0L; },
         [&](CStockkeyPoolMgr2& p) { return p.DoZQSDataNotify(2, Address(listedB)); }, 1},
        {"renewal while its entry is erased", Op::Update, "B",
         [](CStockkeyPoolMgr2& p) { return p.DelPoolStockKey("B") ? 1L : 0L; },
         [](CStockkeyPoolMgr2& p) { return p.RenewPoolStockKey("B") ? 1L : 0L; }, 1},
        {"search while its entry is erased", Op::GetAttr, "B",
         [](CStockkeyPoolMgr2& p) { return p.DelPoolStockKey("B") ? 1L : 0L; },
         [](CStockkeyPoolMgr2& p) {
             return p.Search("Name C") == p.GetPoolStockKey("C") ? 1L : 0L;
         },
         1},
        {"a new entry while another is erased", Op::GetStockKey, "D",
         [](CStockkeyPoolMgr2& p) { return p.DelPoolStockKey("C") ? 1L : 0L; },
         [](CStockkeyPoolMgr2& p) { return p.AddPoolStockKey("D", false, false) ? 1L : 0L; }, 1},
        {"a use while its entry is erased", Op::Update, "B",
         [](CStockkeyPoolMgr2& p) { return p.DelPoolStockKey("B") ? 1L : 0L; },
         [](CStockkeyPoolMgr2& p) { return p.AddPoolStockKey("B", false, false) ? 1L : 0L; }, 1},
        {"the last use while the symbol is added again", Op::Release, "B",
         [](CStockkeyPoolMgr2& p) { return p.AddPoolStockKey("B", false, false) ? 1L : 0L; },
         [](CStockkeyPoolMgr2& p) { return p.DelPoolStockKey("B") ? 1L : 0L; }, 1},
        {"reclaiming while the current entry is erased", Op::Release, "A",
         [](CStockkeyPoolMgr2& p) { return p.DelPoolStockKey("B") ? 1L : 0L; },
         [](CStockkeyPoolMgr2& p) {
             p.ReclaimPoolStockKey();
             return 1L;
         },
         1},
        {"assignment while its former stock keys call back", Op::Release, "A",
         [](CStockkeyPoolMgr2& p) { return p.AddPoolStockKey("A", false, false) ? 1L : 0L; },
         [](CStockkeyPoolMgr2& p) {
             p = CStockkeyPoolMgr2(4);
             return 1L;
         },
         1},
        {"a list while its symbols are erased", Op::Update, "B",
         [](CStockkeyPoolMgr2& p) {
             p.ClearPoolStockKey();
             return 0L;
         },
         [](CStockkeyPoolMgr2& p) {
             return p.AddQuoteListWithData("B,C,D", true, false) != 0 ? 1L : 0L;
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zqproxy::Reset();
        {
            // Store maximum 0: a stock key that leaves is released at once, so releases
            // call back from the middle of the outer call.
            CStockkeyPoolMgr2 pool(0);
            ASSERT_TRUE(pool.Init(&service));
            ASSERT_TRUE(pool.AddPoolStockKey("A", true, false));
            ASSERT_TRUE(pool.DelPoolStockKey("A")); // kept, at no use: reclaimable
            for (const char* symbol : {"B", "C"})
                ASSERT_TRUE(pool.AddPoolStockKey(symbol, false, false));
            const long callsBefore = service.CallBacksRun();

            During(
                c.op, [&] { return c.inner(pool); }, c.symbol);
            EXPECT_EQ(c.outer(pool), c.outerResult);
            EXPECT_EQ(service.CallBacksRun(), callsBefore + 1);
            EXPECT_EQ(Inner().back(), 0) << "the change from inside was not refused";
            EXPECT_TRUE(service.Faults().empty()) << service.Report();
            // Every entry still holds a bound stock key.
            for (const PoolEntryView& entry : CPoolInspector(pool).Entries())
                EXPECT_NE(entry.pStockKey, nullptr) << entry.strSymbol;
            service.ClearCallBacks();
        }
        EXPECT_TRUE(service.Balanced()) << service.Report();
    }
}

// --- The stock key ---

class StockKeyCallBackTest : public CallBackTest {
protected:
    // Bound, with a quote, tick ids 1 and 2 and K-line frequencies 5 and 15.
    void Subscribe(CStockKey2& key) {
        ASSERT_TRUE(key.Create(&service, "A", false));
        ASSERT_TRUE(key.UpdateQuote());
        for (int tickId : {1, 2})
            ASSERT_TRUE(key.RefTickID(tickId));
        for (int freq : {5, 15})
            ASSERT_TRUE(key.AddRefKData(freq));
    }
};

// Every call that takes or gives back a reference, made from inside one of the stock key's
// own service calls, is refused and leaves the subscriptions as they were.
TEST_F(StockKeyCallBackTest, ChangesFromInsideAStockKeysCallAreRefused) {
    struct Change {
        const char* name;
        std::function<long(CStockKey2&)> call;
    };
    const Change changes[] = {
        {"Release",
         [](CStockKey2& k) {
             k.Release();
             return 0L;
         }},
        {"Create", [this](CStockKey2& k) { return k.Create(&service, "B", false) ? 1L : 0L; }},
        {"UpdateQuote", [](CStockKey2& k) { return k.UpdateQuote() ? 1L : 0L; }},
        {"RefTickID", [](CStockKey2& k) { return k.RefTickID(3) ? 1L : 0L; }},
        {"UnrefTickID", [](CStockKey2& k) { return k.UnrefTickID(2) ? 1L : 0L; }},
        {"AddRefKData", [](CStockKey2& k) { return k.AddRefKData(30) ? 1L : 0L; }},
        {"RemoveRefKData", [](CStockKey2& k) { return k.RemoveRefKData(5) ? 1L : 0L; }},
        {"OnSymbolSunriseNotify",
         [](CStockKey2& k) { return k.OnSymbolSunriseNotify() ? 1L : 0L; }},
        {"OnMinDataNotify", [](CStockKey2& k) { return k.OnMinDataNotify() ? 1L : 0L; }},
        {"OnSymbolTickNotify",
         [](CStockKey2& k) {
             VUZorodir::RTDataArgs record = {1, 59900, 12};
             std::vector<VUZorodir::RTDataArgs*> applied;
             return k.OnSymbolTickNotify(&record, 1, applied) || !applied.empty() ? 1L : 0L;
         }},
        {"OnSymbolTickListNotify",
         [](CStockKey2& k) {
             VUZorodir::RTDataArgs record = {2, 59900, 12};
             std::vector<VUZorodir::RTDataArgs*> applied;
             return k.OnSymbolTickListNotify(&record, applied) || !applied.empty() ? 1L : 0L;
         }},
        {"assignment",
         [](CStockKey2& k) {
             CStockKey2 other;
             k = other;
             return k.GetKData(5) ? 0L : 1L;
         }},
    };
    // The outer calls that walk the maps, each with the service call it is inside.
    struct Outer {
        const char* name;
        Op op;
        std::function<bool(CStockKey2&)> call;
    };
    VUZorodir::RTDataArgs records[2] = {};
    records[0].nTickID = 1;
    records[1].nTickID = 2;
    const Outer outers[] = {
        {"tick walk inside UpdateRT", Op::UpdateRT,
         [&](CStockKey2& k) {
             std::vector<VUZorodir::RTDataArgs*> applied;
             return k.OnSymbolTickNotify(records, 2, applied) && applied.size() == 2;
         }},
        {"sunrise walk inside OnSunrise", Op::OnSunrise,
         [](CStockKey2& k) { return k.OnSymbolSunriseNotify(); }},
        {"minute walk inside OnMinData", Op::OnMinData,
         [](CStockKey2& k) { return k.OnMinDataNotify(); }},
        {"history inside UpdateHist", Op::UpdateHist,
         [](CStockKey2& k) {
             int index1 = 0, index2 = 0;
             return k.OnHistDataChangeNotify(5, 1, 2, 3, 4, 5, 6, index1, index2);
         }},
        {"unsubscribing inside RemoveTickRef", Op::RemoveTickRef,
         [](CStockKey2& k) { return k.UnrefTickID(1) && k.RefTickID(1); }},
    };
    for (const Outer& outer : outers) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(outer.name) + ", " + change.name);
            {
                CStockKey2 key;
                Subscribe(key);
                During(
                    outer.op, [&] { return change.call(key); }, "A");
                EXPECT_TRUE(outer.call(key));
                ASSERT_FALSE(Inner().empty());
                EXPECT_EQ(Inner().back(), 0);
                // Still bound, with every subscription it had.
                EXPECT_TRUE(key.IsMyID("A"));
                EXPECT_NE(key.GetKData(5), nullptr);
                EXPECT_NE(key.GetKData(15), nullptr);
                EXPECT_EQ(service.Symbol("A").mapKDataRefs[5], 1);
                EXPECT_EQ(service.Symbol("A").mapTickRefs[2], 1);
                EXPECT_TRUE(service.Faults().empty()) << service.Report();
                service.ClearCallBacks();
                ASSERT_TRUE(key.UnrefTickID(1));
                ASSERT_TRUE(key.UnrefTickID(2));
            }
            EXPECT_TRUE(service.Balanced()) << service.Report();
            EXPECT_EQ(service.Symbol("A").mapKDataRefs[5], 0);
        }
    }
}

// What a release walk gives back is gone from the stock key before it goes: a getter or a
// copy made from inside any release of the walk finds only what is still held, so nothing
// is called after its release and nothing is given back twice.
TEST_F(StockKeyCallBackTest, ReadsAndCopiesFromInsideAReleaseWalkFindOnlyWhatIsHeld) {
    struct Walk {
        const char* name;
        std::function<void(std::unique_ptr<CStockKey2>&)> run;
    };
    const Walk walks[] = {
        {"Release", [](std::unique_ptr<CStockKey2>& k) { k->Release(); }},
        {"Create(B)", [this](std::unique_ptr<CStockKey2>& k) { k->Create(&service, "B", false); }},
        {"assignment",
         [](std::unique_ptr<CStockKey2>& k) {
             CStockKey2 unbound;
             *k = unbound;
         }},
        {"destruction", [](std::unique_ptr<CStockKey2>& k) { k.reset(); }},
    };
    // Reads everything a window reads; through GetKData, as a host does.
    auto readAll = [](CStockKey2& k) {
        k.GetTickField(1, 0, 0);
        k.GetTickField(2, 0, 0);
        for (int freq : {5, 15}) {
            if (VUZorodir::ISymbolInstantKData* kdata = k.GetKData(freq))
                kdata->FindIndex(0, 0);
        }
        k.GetField(1);
        k.GetAttrField(110);
    };
    service.AddSymbol("B", "Beta", 2);
    // The walk gives back ticks 1 and 2, K-lines 5 and 15, the quote and the key: six
    // releases, and the probe runs inside each in turn.
    for (const Walk& walk : walks) {
        for (int release = 1; release <= 6; ++release) {
            for (bool copying : {false, true}) {
                SCOPED_TRACE(std::string(walk.name) + ", release " + std::to_string(release) +
                             (copying ? ", a copy" : ", reads"));
                std::unique_ptr<CStockKey2> key(new CStockKey2());
                std::unique_ptr<CStockKey2> copy;
                Subscribe(*key);
                CStockKey2* raw = key.get();
                int seen = 0;
                service.CallBack(
                    Op::Release,
                    [&] {
                        if (++seen != release)
                            return;
                        if (!copying)
                            return readAll(*raw);
                        copy.reset(new CStockKey2(*raw));
                        readAll(*copy);
                    },
                    -1);
                walk.run(key);
                service.ClearCallBacks();
                EXPECT_GE(seen, release);
                if (copy)
                    readAll(*copy);
                copy.reset();
                key.reset();
                EXPECT_TRUE(service.Balanced()) << service.Report();
            }
        }
    }
}

// A pool change that would let go of a stock key whose own call is under way (the host
// called the pool from a callback under that call) is refused: the stock key would be
// destroyed under its call. Each change works once the call is over.
TEST_F(StockKeyCallBackTest, PoolChangesThatWouldLetGoOfAStockKeyUnderItsCallAreRefused) {
    VUZorodir::RTDataArgs records[2] = {{1, 59900, 12}, {2, 59900, 12}};
    const std::vector<StockKeyNotification> outers = StockKeyNotifications(records);
    static const std::vector<unsigned char> listed = zimem::RenewListedPayload({"A"});
    static const std::int16_t group = 7;
    struct Change {
        const char* name;
        std::function<bool(CStockkeyPoolMgr2&)> call; // true when it took effect
        bool kept = false; // the entry made with keep, its use given back
    };
    const Change changes[] = {
        {"message 2",
         [](CStockkeyPoolMgr2& p) {
             CStockKey2* before = p.GetPoolStockKey("A");
             p.DoZQSDataNotify(2, reinterpret_cast<LONG_PTR>(listed.data()));
             return p.GetPoolStockKey("A") != before;
         }},
        {"message 1",
         [](CStockkeyPoolMgr2& p) {
             CStockKey2* before = p.GetPoolStockKey("A");
             p.DoZQSDataNotify(1, reinterpret_cast<LONG_PTR>(&group));
             return p.GetPoolStockKey("A") != before;
         }},
        {"RenewPoolStockKey", [](CStockkeyPoolMgr2& p) { return p.RenewPoolStockKey("A"); }},
        {"DelPoolStockKey",
         [](CStockkeyPoolMgr2& p) { return p.DelPoolStockKey("A") && !p.GetPoolStockKey("A"); }},
        {"ClearPoolStockKey",
         [](CStockkeyPoolMgr2& p) {
             p.ClearPoolStockKey();
             return !p.GetPoolStockKey("A");
         }},
        {"ReclaimPoolStockKey",
         [](CStockkeyPoolMgr2& p) {
             p.ReclaimPoolStockKey();
             return !p.GetPoolStockKey("A");
         },
         true},
        {"assignment",
         [](CStockkeyPoolMgr2& p) {
             CStockkeyPoolMgr2 empty(0);
             p = empty;
             return !p.GetPoolStockKey("A");
         }},
    };
    service.Symbol("A").attr.nAttr112 = group;
    for (const StockKeyNotification& outer : outers) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(outer.name) + ", " + change.name);
            CStockkeyPoolMgr2 pool(0); // keeps nothing: what it lets go is destroyed
            ASSERT_TRUE(pool.Init(&service));
            ASSERT_TRUE(pool.AddPoolStockKey("A", change.kept, false));
            if (change.kept) {
                ASSERT_TRUE(pool.DelPoolStockKey("A")); // stays registered, for a reclaim
            }
            CStockKey2* key = pool.GetPoolStockKey("A");
            ASSERT_TRUE(key->RefTickID(1));
            ASSERT_TRUE(key->RefTickID(2));
            ASSERT_TRUE(key->AddRefKData(5));
            bool tookEffect = true;
            service.CallBack(
                outer.op, [&] { tookEffect = change.call(pool); }, 1, "A");
            outer.call(*key);
            EXPECT_FALSE(tookEffect);
            EXPECT_EQ(pool.GetPoolStockKey("A"), key);
            EXPECT_TRUE(service.Faults().empty()) << service.Report();
            service.ClearCallBacks();
            ASSERT_TRUE(key->UnrefTickID(1));
            ASSERT_TRUE(key->UnrefTickID(2));
            ASSERT_TRUE(key->RemoveRefKData(5));
            EXPECT_TRUE(change.call(pool)); // the call is over
        }
    }
}

// The same holds for a stock key that waits in a manager's unused store while a copy of the
// manager still registers it (at no use): a clear or an assignment of the manager from
// inside the stock key's call is refused, and takes effect once the call is over.
TEST_F(StockKeyCallBackTest, ClearAndAssignmentWaitForAStoredStockKeysCall) {
    struct Change {
        const char* name;
        std::function<void(CStockkeyPoolMgr2&)> call;
    };
    const Change changes[] = {
        {"ClearPoolStockKey", [](CStockkeyPoolMgr2& p) { p.ClearPoolStockKey(); }},
        {"assignment",
         [](CStockkeyPoolMgr2& p) {
             const CStockkeyPoolMgr2 empty(4);
             p = empty;
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        CStockkeyPoolMgr2 pool(4);
        ASSERT_TRUE(pool.Init(&service));
        ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
        CStockkeyPoolMgr2 copy(pool);           // shares the entry and the store
        ASSERT_TRUE(pool.DelPoolStockKey("A")); // the last use: stored, still the copy's
        CStockKey2* key = copy.GetPoolStockKey("A");
        ASSERT_EQ(pool.GetPoolStockKey("A"), nullptr);
        ASSERT_THAT(CPoolInspector(pool).Unused(), ElementsAre(key));
        service.CallBack(
            Op::Update, [&] { change.call(pool); }, 1, "A");
        EXPECT_TRUE(key->OnSymbolQuoteNotify());
        service.ClearCallBacks();
        EXPECT_THAT(CPoolInspector(pool).Unused(), ElementsAre(key));
        EXPECT_TRUE(CPoolInspector(pool).SharesStoreWith(copy));
        change.call(pool); // the call is over
        EXPECT_THAT(CPoolInspector(pool).Unused(), ::testing::IsEmpty());
        EXPECT_EQ(copy.GetPoolStockKey("A"), key);
    }
}

// A stock key that goes away gives back every reference once, even when the first release
// calls back to unsubscribe what the walk has yet to reach.
TEST_F(StockKeyCallBackTest, ChangesFromInsideTheDestructorsReleasesAreRefused) {
    struct Change {
        const char* name;
        std::function<bool(CStockKey2&)> call;
    };
    const Change changes[] = {
        {"UnrefTickID", [](CStockKey2& k) { return k.UnrefTickID(2); }},
        {"RemoveRefKData", [](CStockKey2& k) { return k.RemoveRefKData(15); }},
        {"RefTickID", [](CStockKey2& k) { return k.RefTickID(3); }},
        {"UpdateQuote", [](CStockKey2& k) { return k.UpdateQuote(); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        {
            auto key = std::make_unique<CStockKey2>();
            Subscribe(*key);
            CStockKey2* dying = key.get();
            During(Op::Release, [&] { return change.call(*dying) ? 1L : 0L; });
            key.reset();
            ASSERT_FALSE(Inner().empty());
            EXPECT_EQ(Inner().back(), 0) << "the change from inside was not refused";
        }
        EXPECT_TRUE(service.Faults().empty()) << service.Report();
        EXPECT_TRUE(service.Balanced()) << service.Report();
        EXPECT_EQ(service.Symbol("A").mapKDataRefs[15], 0);
        service.ClearCallBacks();
    }
}

TEST_F(StockKeyCallBackTest, GettersFromInsideAStockKeysCallAnswer) {
    service.SetQuoteField("A", 1, 1234);
    CStockKey2 key;
    Subscribe(key);
    long price = 0;
    CString text;
    service.CallBack(Op::OnSunrise, [&] {
        price = key.GetPriceField(1);
        text = key.GetAttrFieldString(1, 8, -1);
    });
    EXPECT_TRUE(key.OnSymbolSunriseNotify());
    EXPECT_EQ(price, 1234);
    EXPECT_STREQ(text, "A");
}

// A copy is another stock key: from inside one copy's walk, the other may give back what
// they share, and the walking copy keeps its references.
TEST_F(StockKeyCallBackTest, ACopyMayLetGoFromInsideTheOthersWalk) {
    {
        CStockKey2 key;
        Subscribe(key);
        CStockKey2 copy(key);
        During(Op::OnSunrise, [&] {
            copy.Release();
            return copy.GetKData(5) ? 1L : 0L;
        });
        EXPECT_TRUE(key.OnSymbolSunriseNotify());
        EXPECT_THAT(Inner(), ElementsAre(0));
        EXPECT_NE(key.GetKData(5), nullptr);
        EXPECT_EQ(service.Outstanding(key.GetKData(5)), 1);
        EXPECT_TRUE(service.Faults().empty()) << service.Report();
        ASSERT_TRUE(key.UnrefTickID(1));
        ASSERT_TRUE(key.UnrefTickID(2));
    }
    EXPECT_EQ(service.Symbol("A").mapKDataRefs[5], 0);
}

// A copy is a stock key of its own from its first moment: one made inside its source's call
// has no call under way, and takes subscriptions of its own there and after.
TEST_F(StockKeyCallBackTest, ACopyMadeInsideItsSourcesCallHasNoCallUnderWay) {
    CStockKey2 key;
    Subscribe(key);
    std::unique_ptr<CStockKey2> copy;
    bool tookInside = false;
    service.CallBack(Op::OnSunrise, [&] {
        copy.reset(new CStockKey2(key));
        tookInside = copy->RefTickID(3);
    });
    EXPECT_TRUE(key.OnSymbolSunriseNotify());
    service.ClearCallBacks();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(tookInside);
    EXPECT_TRUE(copy->RefTickID(4));
    EXPECT_EQ(service.Symbol("A").mapTickRefs[4], 1);
    EXPECT_TRUE(copy->UnrefTickID(3));
    EXPECT_TRUE(copy->UnrefTickID(4));
    EXPECT_EQ(key.GetTickSize(3), 0); // the source never had them
}

// --- The attribute record across a call that calls back ---

// A format helper whose FindSpread gives the stock key back before it answers, with a
// service that frees each key's attribute record at the key's last release: what the
// getter needs of the record must be read before FindSpread, never after.
class ReleasingFormatHelper : public zimem::CMemFormatHelper {
public:
    explicit ReleasingFormatHelper(CStockKey2& key) : m_key(key) {}
    std::int32_t FindSpread(const VUZorodir::StockAttr* attr, std::int32_t price,
                            std::int32_t* spread) override {
        const std::int32_t found = CMemFormatHelper::FindSpread(attr, price, spread);
        m_key.Release();
        return found;
    }

private:
    CStockKey2& m_key;
};

TEST_F(CallBackTest, PriceTextsReadTheRecordBeforeFindSpreadCallsBack) {
    struct Getter {
        const char* name;
        std::function<CString(CStockKey2&, VUZorodir::IFormatHelper*)> call;
    };
    const Getter getters[] = {
        {"GetPriceFieldString",
         [](CStockKey2& key, VUZorodir::IFormatHelper* helper) {
             return key.GetPriceFieldString(helper, 1);
         }},
        {"GetTickPriceFieldString",
         [](CStockKey2& key, VUZorodir::IFormatHelper* helper) {
             return key.GetTickPriceFieldString(helper, 1, 0, 0, 0, 0);
         }},
    };
    service.AddSymbol("P", "Priced", 2).bAttrPerKey = true;
    service.SetQuoteField("P", 1, 59850);
    service.SetTickField("P", 1, 0, 0, 59850);
    for (const Getter& getter : getters) {
        SCOPED_TRACE(getter.name);
        CStockKey2 key;
        ASSERT_TRUE(key.Create(&service, "P", false));
        ASSERT_TRUE(key.UpdateQuote());
        ASSERT_TRUE(key.RefTickID(1));
        ReleasingFormatHelper releasing(key);
        EXPECT_EQ(getter.call(key, &releasing), "598.50");
        EXPECT_EQ(service.Outstanding(), 0); // given back from inside FindSpread
    }
}

} // namespace
