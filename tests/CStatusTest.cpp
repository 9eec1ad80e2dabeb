// The C interface's statuses: what a member throws becomes a status, and the call's results
// stay unwritten. Running out of memory leaves the books as the member leaves them, whichever
// allocation fails; a format helper that fails gives ZI_E_HELPER with nothing held; a service
// object that throws gives ZI_E_EXCEPTION, or ZI_E_NOMEMORY for a memory exception.
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "memservice/MemMessages.h"
#include "platform/Exception.h"
#include "tests/AllocationHooks.h"
#include "tests/CBooks.h"
#include "tests/CFormatTable.h"
#include "tests/CHostObjects.h"
#include "tests/PoolTest.h"

using ctest::CHostPool;
using ctest::CHostStockKey;
using ctest::CTextOut;
using ctest::Handle;
using zimem::Op;

namespace {

// --- Running out of memory: the member and the C function, side by side ---

// A market of its own for each side, so that both start from the same books.
struct Market {
    zimem::CMemService service;
    // Sets up A to D with names such as "Name A". The pool setup below uses A, B and C, which
    // leaves D as the symbol that a pool call has to bind for the first time.
    Market() {
        for (const char* id : {"A", "B", "C", "D"})
            service.AddSymbol(id, std::string("Name ") + id);
    }
};

// An entry A with a use, B kept without one, C in the unused store.
void Prepare(CStockkeyPoolMgr2& pool, zimem::CMemService& service) {
    // An ASSERT here returns from this function only, not from the test that called it, so after a
    // failed step the caller still runs on with a half-prepared pool and reports further
    // mismatches.
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    // B and C go through the same add and delete and differ only in the second argument: true
    // keeps B's entry when its last use goes, while C, added with false, moves to the unused
    // store. Callers build the pool with room for 2 unused entries, so C stays there.
    ASSERT_TRUE(pool.AddPoolStockKey("B", true, false));
    ASSERT_TRUE(pool.DelPoolStockKey("B"));
    ASSERT_TRUE(pool.AddPoolStockKey("C", false, false));
    ASSERT_TRUE(pool.DelPoolStockKey("C"));
}

// What one side of a call left with the allocation `skip` ahead failing.
struct Outcome {
    bool failed;  // the member threw, or the C function gave ZI_E_NOMEMORY
    bool reached; // the armed allocation came
    // Taken while the pool or the stock keys still exist, so it shows what the failed call left
    // behind before the destructors release it.
    std::string books;
};

// One pool operation in its two forms. Both must pass equivalent arguments, since the test
// compares only failure, reach and books and would blame the C interface for a difference that
// lies in the table.
struct PoolCall {
    const char* name;
    std::function<void(CStockkeyPoolMgr2&)> member;
    std::function<ZiStatus(ZiPool*)> c;
};

// Runs the member on a fresh pool with the allocation after `skip` successful ones failing: 0
// fails the first, 2 the third. Only std::bad_alloc is caught, so another exception ends the test
// instead of counting as a failure.
Outcome ThroughMember(const PoolCall& call, long skip) {
    zqproxy::Reset();
    // Declared outside the inner scope so that the service outlives the pool, whose destructor
    // still gives its references back to it.
    Market market;
    Outcome outcome{false, false, std::string()};
    {
        CStockkeyPoolMgr2 pool(2);
        Prepare(pool, market.service);
        // Armed only after the preparation, so that the count starts at the call's own first
        // allocation.
        testalloc::FailAfter(skip);
        try {
            call.member(pool);
        } catch (const std::bad_alloc&) {
            outcome.failed = true;
        }
        // Must be read before Disarm. The hook is no longer armed once its allocation has come, so
        // still being armed here means that the call made `skip` allocations or fewer.
        outcome.reached = !testalloc::Armed();
        // Has to come before the books are written, because building that text allocates too and
        // could hit the armed failure.
        testalloc::Disarm();
        outcome.books = ctest::PoolBooks(pool, market.service);
    }
    // Checked after the pool's scope has closed: only then must every reference be back, also
    // after a call that was cut short.
    EXPECT_TRUE(market.service.Balanced()) << market.service.Report();
    return outcome;
}

// The same run as ThroughMember, through the handle of a pool in host storage. No try block is
// needed, as failure arrives as a status; the books are read from the underlying object, so that
// both sides are described by the same code.
Outcome ThroughC(const PoolCall& call, long skip) {
    zqproxy::Reset();
    Market market;
    Outcome outcome{false, false, std::string()};
    {
        CHostPool pool(2);
        Prepare(pool.Object(), market.service);
        testalloc::FailAfter(skip);
        const ZiStatus status = call.c(pool.Pool());
        outcome.reached = !testalloc::Armed();
        testalloc::Disarm();
        // Any third status would otherwise count as "not failed" below and could pass as a
        // success.
        EXPECT_TRUE(status == ZI_OK || status == ZI_E_NOMEMORY) << status;
        outcome.failed = status == ZI_E_NOMEMORY;
        outcome.books = ctest::PoolBooks(pool.Object(), market.service);
    }
    EXPECT_TRUE(market.service.Balanced()) << market.service.Report();
    return outcome;
}

TEST(CStatusTest, APoolCallThatRunsOutOfMemoryLeavesTheMembersBooks) {
    TESTALLOC_SKIP_LIBRARY_ALLOCATIONS();
    // Static so that the lambdas below can use it without a capture. It is also built before
    // anything is armed, so its own allocations never count as the call's.
    static const std::vector<unsigned char> listed = zimem::RenewListedPayload({"A", "B"});
    // The C rows pass the text's length explicitly, then the flags: ("C", true, false) becomes
    // "C", 1, 1, 0, and "A,D,C" has length 5. The lists mix an entry in use, a new one and one
    // from the store, so that an allocation can fail after part of the list has been handled.
    const PoolCall calls[] = {
        {"AddPoolStockKey, a new binding",
         [](CStockkeyPoolMgr2& p) { p.AddPoolStockKey("D", false, false); },
         [](ZiPool* p) {
             // Left uninitialized because its value is not looked at; these rows compare only the
             // status and the books.
             int result;
             return ZiPool_AddPoolStockKey(p, "D", 1, 0, 0, &result);
         }},
        {"AddPoolStockKey, from the store",
         [](CStockkeyPoolMgr2& p) { p.AddPoolStockKey("C", true, false); },
         [](ZiPool* p) {
             int result;
             return ZiPool_AddPoolStockKey(p, "C", 1, 1, 0, &result);
         }},
        {"AddQuoteListWithData",
         [](CStockkeyPoolMgr2& p) { p.AddQuoteListWithData("A,D,C", true, false); },
         [](ZiPool* p) {
             unsigned int number;
             return ZiPool_AddQuoteListWithData(p, "A,D,C", 5, 1, 0, &number);
         }},
        {"CheckStockkey", [](CStockkeyPoolMgr2& p) { p.CheckStockkey("C,D,A", false); },
         [](ZiPool* p) { return ZiPool_CheckStockkey(p, "C,D,A", 5, 0); }},
        {"RenewPoolStockKey", [](CStockkeyPoolMgr2& p) { p.RenewPoolStockKey("A"); },
         [](ZiPool* p) {
             int result;
             return ZiPool_RenewPoolStockKey(p, "A", 1, &result);
         }},
        {"DoZQSDataNotify",
         [](CStockkeyPoolMgr2& p) {
             p.DoZQSDataNotify(2, reinterpret_cast<LONG_PTR>(listed.data()));
         },
         [](ZiPool* p) {
             int result;
             return ZiPool_DoZQSDataNotify(p, 2, listed.data(), &result);
         }},
    };
    for (const PoolCall& call : calls) {
        SCOPED_TRACE(call.name);
        long failures = 0;
        // Moves the failure one allocation further each round until the member finishes without
        // reaching it. A call with 3 allocations runs with skip 0, 1 and 2 failing, then once with
        // skip 3, where both sides must succeed with equal books.
        for (long skip = 0;; ++skip) {
            SCOPED_TRACE(skip);
            const Outcome member = ThroughMember(call, skip);
            const Outcome c = ThroughC(call, skip);
            EXPECT_EQ(c.reached, member.reached);
            EXPECT_EQ(c.failed, member.failed);
            EXPECT_EQ(c.books, member.books);
            // The member alone decides the end. If the C function allocated more or less than the
            // member, the comparison of `reached` above has already failed by then.
            if (!member.reached)
                break;
            failures += member.failed ? 1 : 0;
        }
        // A member may catch a failed allocation itself, so reaching one does not prove that it
        // threw. This makes sure that each operation had at least one failure that came out to the
        // caller.
        EXPECT_GT(failures, 0);
    }
}

// As PoolCall, but with two stock keys, because assignment and copy construction need a source.
// The other rows ignore the second one.
struct KeyCall {
    const char* name;
    std::function<void(CStockKey2& key, CStockKey2& other)> member;
    std::function<ZiStatus(ZiStockKey* key, ZiStockKey* other)> c;
};

// `key` on A with its quote and tick series 1, `other` on B with tick series 2 and K-line
// data of frequency 5.
void Prepare(CStockKey2& key, CStockKey2& other, zimem::CMemService& service) {
    // The calls under test ask for tick series 3 and frequency 15, which neither stock key has
    // here, so they have something new to bind. Assignment has to drop A with its series 1 and
    // take over B with its series 2 and K-line data.
    ASSERT_TRUE(key.Create(&service, "A", false));
    ASSERT_TRUE(key.UpdateQuote());
    ASSERT_TRUE(key.RefTickID(1));
    ASSERT_TRUE(other.Create(&service, "B", false));
    ASSERT_TRUE(other.RefTickID(2));
    ASSERT_TRUE(other.AddRefKData(5));
}

// Shared by both sides. `Key` needs a default constructor and Object(); `call` returns true when
// it ran out of memory, which leaves it to the caller to turn an exception or a status into that
// one answer.
template <typename Key, typename Call> Outcome RunKeyCall(Call call, long skip) {
    Market market;
    Outcome outcome{false, false, std::string()};
    {
        Key key;
        Key other;
        Prepare(key.Object(), other.Object(), market.service);
        testalloc::FailAfter(skip);
        // `call` must not let an exception out: the hook would stay armed and the books would not
        // be taken.
        outcome.failed = call(key, other);
        outcome.reached = !testalloc::Armed();
        testalloc::Disarm();
        outcome.books = ctest::ServiceBooks(market.service);
    }
    EXPECT_TRUE(market.service.Balanced()) << market.service.Report();
    return outcome;
}

// The member side's stock key, shaped as the host's.
struct MemberKey {
    CStockKey2 key;
    CStockKey2& Object() { return key; }
};

TEST(CStatusTest, AStockKeyCallThatRunsOutOfMemoryLeavesTheMembersBooks) {
    TESTALLOC_SKIP_LIBRARY_ALLOCATIONS();
    const KeyCall calls[] = {
        {"RefTickID", [](CStockKey2& k, CStockKey2&) { k.RefTickID(3); },
         [](ZiStockKey* k, ZiStockKey*) {
             int result;
             return ZiStockKey_RefTickID(k, 3, &result);
         }},
        {"AddRefKData", [](CStockKey2& k, CStockKey2&) { k.AddRefKData(15); },
         [](ZiStockKey* k, ZiStockKey*) {
             int result;
             return ZiStockKey_AddRefKData(k, 15, &result);
         }},
        {"SubscribeTickID", [](CStockKey2& k, CStockKey2&) { k.SubscribeTickID(3); },
         [](ZiStockKey* k, ZiStockKey*) {
             int result;
             return ZiStockKey_SubscribeTickID(k, 3, &result);
         }},
        {"SubscribeKData", [](CStockKey2& k, CStockKey2&) { k.SubscribeKData(15); },
         [](ZiStockKey* k, ZiStockKey*) {
             int result;
             return ZiStockKey_SubscribeKData(k, 15, &result);
         }},
        {"assignment", [](CStockKey2& k, CStockKey2& o) { k = o; },
         [](ZiStockKey* k, ZiStockKey* o) { return ZiStockKey_Assign(k, o); }},
        {"copy construction",
         [](CStockKey2&, CStockKey2& o) {
             // The copy ends inside the call, so the books show the service after the copy has
             // come and gone. The C row calls Destruct for the same reason; without it the copy's
             // references would remain and the books would differ.
             CStockKey2 copy(o);
             static_cast<void>(copy);
         },
         [](ZiStockKey*, ZiStockKey* o) {
             ZiStockKeyStorage storage;
             // Starts as null so that the failure branch can tell that the call did not hand out a
             // stock key. In that case there is nothing to destruct.
             ZiStockKey* copy = nullptr;
             const ZiStatus status = ZiStockKey_CopyConstruct(&storage, o, &copy);
             if (status == ZI_OK)
                 ZiStockKey_Destruct(copy);
             else
                 EXPECT_EQ(copy, nullptr);
             return status;
         }},
    };
    for (const KeyCall& call : calls) {
        SCOPED_TRACE(call.name);
        for (long skip = 0;; ++skip) {
            SCOPED_TRACE(skip);
            // Turns the member's exception into the bool that RunKeyCall expects. The lambda for
            // the C side below does the same with ZI_E_NOMEMORY.
            const Outcome member = RunKeyCall<MemberKey>(
                [&](MemberKey& key, MemberKey& other) {
                    try {
                        call.member(key.Object(), other.Object());
                    } catch (const std::bad_alloc&) {
                        return true;
                    }
                    return false;
                },
                skip);
            const Outcome c = RunKeyCall<CHostStockKey>(
                [&](CHostStockKey& key, CHostStockKey& other) {
                    const ZiStatus status = call.c(key.Key(), other.Key());
                    EXPECT_TRUE(status == ZI_OK || status == ZI_E_NOMEMORY) << status;
                    return status == ZI_E_NOMEMORY;
                },
                skip);
            EXPECT_EQ(c.reached, member.reached);
            EXPECT_EQ(c.failed, member.failed);
            EXPECT_EQ(c.books, member.books);
            if (!member.reached)
                break;
        }
    }
}

// A text out whose block cannot be had: ZI_E_NOMEMORY, the empty text, nothing held.
TEST(CStatusTest, ATextOutThatRunsOutOfMemoryIsTheEmptyText) {
    TESTALLOC_SKIP_LIBRARY_ALLOCATIONS();
    Market market;
    // Long enough that the text out needs a block of its own, which the count at the end of the
    // test relies on.
    const std::string text2(40, 't');
    market.service.AddSymbol("A", text2);
    {
        CHostStockKey key;
        ASSERT_TRUE(key.Object().Create(&market.service, "A", false));
        // Taken after Create, so the stock key's own references belong to the baseline and only
        // something the getter leaves behind can change it.
        const long outstanding = market.service.Outstanding();
        // Counts the allocations of one undisturbed member call, to predict how many rounds of the
        // loop below must fail.
        const long before = testalloc::Count();
        EXPECT_EQ(key.Object().GetAttrFieldString(2, 0, -1).GetLength(), 40);
        const long byMember = testalloc::Count() - before;
        long skip = 0;
        // Runs until the status is no longer ZI_E_NOMEMORY, so an unexpected status ends the loop
        // too and is reported by the check inside.
        for (ZiStatus status = ZI_E_NOMEMORY; status == ZI_E_NOMEMORY; ++skip) {
            SCOPED_TRACE(skip);
            CTextOut text;
            // CTextOut starts out zeroed, so without this a call that never touched the text would
            // pass the ZeroFilled check.
            text.Scribble();
            testalloc::FailAfter(skip);
            status = ZiStockKey_GetAttrFieldString(key.Key(), 2, 0, -1, text.Out());
            testalloc::Disarm();
            if (status == ZI_OK) {
                EXPECT_EQ(text.Str(), text2);
            } else {
                EXPECT_EQ(status, ZI_E_NOMEMORY);
                EXPECT_TRUE(text.ZeroFilled());
            }
            EXPECT_EQ(market.service.Outstanding(), outstanding);
        }
        // Each of the member's allocations fails the call, and so does the text's block.
        EXPECT_EQ(skip - 1, byMember + 1);
    }
    EXPECT_TRUE(market.service.Balanced()) << market.service.Report();
}

// --- A format helper that fails ---

class CStatusHelperTest : public ServiceTest {
protected:
    void SetUp() override {
        service.AddSymbol("S1", "Alpha");
        service.SetQuoteField("S1", 1, 59850);
        service.SetTickField("S1", 1, 0, 0, 59900);
    }

    // Declared before `table`, which keeps a reference to it and is initialized from it.
    zimem::CMemFormatHelper helper{&service};
    CFormatTable table{helper};
};

// Each text getter, with each helper function it calls failing in turn: ZI_E_HELPER, the empty
// text, and nothing held or left under way: the references are those held before, and a change
// right after is not refused.
TEST_F(CStatusHelperTest, AHelperThatFailsGivesHelperAndHoldsNothing) {
    // One shape for all the getters, with their field and series arguments fixed in the lambdas,
    // so that a single loop can run every pairing of getter and failing function.
    typedef std::function<ZiStatus(ZiStockKey*, const ZiFormatHelper*, ZiText*)> Getter;
    const Getter priceText = [](ZiStockKey* k, const ZiFormatHelper* h, ZiText* t) {
        return ZiStockKey_GetPriceFieldString(k, h, 1, t);
    };
    const Getter tickPriceText = [](ZiStockKey* k, const ZiFormatHelper* h, ZiText* t) {
        return ZiStockKey_GetTickPriceFieldString(k, h, 1, 0, 0, 0, 0, t);
    };
    const Getter volumeText = [](ZiStockKey* k, const ZiFormatHelper* h, ZiText* t) {
        return ZiStockKey_GetVolumeFieldString(k, h, 1, 0, 0, t);
    };
    const Getter tickVolumeText = [](ZiStockKey* k, const ZiFormatHelper* h, ZiText* t) {
        return ZiStockKey_GetTickVolumeFieldString(k, h, 1, 0, 0, 0, 0, t);
    };
    const Getter diffText = [](ZiStockKey* k, const ZiFormatHelper* h, ZiText* t) {
        return ZiStockKey_GetPriceDiffString(k, h, 59900, 59850, t);
    };
    struct Case {
        const char* name;
        Getter getter;
        CFormatTable::Function function;
        bool leftNull;
    };
    const Case cases[] = {
        {"price text, FindSpread", priceText, CFormatTable::kFindSpread, false},
        {"price text, FormatPrice", priceText, CFormatTable::kFormatPrice, false},
        {"tick price text, FindSpread", tickPriceText, CFormatTable::kFindSpread, false},
        {"tick price text, FormatPrice", tickPriceText, CFormatTable::kFormatPrice, false},
        {"volume text", volumeText, CFormatTable::kFormatVolume, false},
        {"tick volume text", tickVolumeText, CFormatTable::kFormatVolume, false},
        {"price difference", diffText, CFormatTable::kGetPriceDiffString, false},
        {"price text, FormatPrice left null", priceText, CFormatTable::kFormatPrice, true},
        {"volume text, FormatVolume left null", volumeText, CFormatTable::kFormatVolume, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHostStockKey key;
        ASSERT_TRUE(key.Object().Create(&service, "S1", false));
        ASSERT_TRUE(key.Object().UpdateQuote());
        ASSERT_TRUE(key.Object().RefTickID(1));
        CTextOut working;
        // With a working table the getter must give a text first. That shows the stock key is set
        // up well enough for the getter, so the failure further down comes from the helper.
        ASSERT_EQ(c.getter(key.Key(), table.Table(), working.Out()), ZI_OK);
        EXPECT_FALSE(working.Str().empty());

        // A table for this case alone: Fail and Leave last for the rest of a table's life, and the
        // fixture's table has to keep working for the next case.
        CFormatTable failing(helper);
        if (c.leftNull)
            failing.Leave(c.function);
        else
            failing.Fail(c.function);
        const long outstanding = service.Outstanding();
        CTextOut text;
        text.Scribble();
        EXPECT_EQ(c.getter(key.Key(), failing.Table(), text.Out()), ZI_E_HELPER);
        EXPECT_TRUE(text.ZeroFilled());
        // Exactly one failure means that the getter gave up at once and did not call the function
        // again. A function left null is never entered, so nothing is counted for it.
        EXPECT_EQ(failing.Failures(), c.leftNull ? 0 : 1);
        EXPECT_EQ(service.Outstanding(), outstanding);
        int result = 0;
        // Series 2 is not bound yet, so this is a real change. The result is checked besides the
        // status, since a refusal can come back as ZI_OK with result 0.
        ASSERT_EQ(ZiStockKey_RefTickID(key.Key(), 2, &result), ZI_OK);
        EXPECT_EQ(result, 1);
    }
}

TEST_F(CStatusHelperTest, FindSpreadThatFailsLeavesItsResultUnwritten) {
    CHostStockKey key;
    ASSERT_TRUE(key.Object().Create(&service, "S1", false));
    // Changes the fixture's own table, which does no harm elsewhere because each test gets a new
    // fixture.
    table.Fail(CFormatTable::kFindSpread);
    // Both start with values that would show a write: neither the spread nor the result may be
    // touched when the helper fails.
    int spread = 7;
    int result = -5;
    EXPECT_EQ(ZiStockKey_FindSpread(key.Key(), table.Table(), 59850, &spread, &result),
              ZI_E_HELPER);
    EXPECT_EQ(result, -5);
    EXPECT_EQ(spread, 7);
}

// --- A service object that throws ---

// Whatever a service object throws from inside a getter and inside a pool call becomes a
// status; an exception raised by pointer is ended (the sanitizer build sees one that is not).
TEST_F(CStatusHelperTest, WhatAServiceObjectThrowsBecomesAStatus) {
    struct Case {
        const char* name;
        std::function<void()> thrower;
        ZiStatus status;
    };
    // The last two rows throw pointers to new objects, so whoever catches them also has to dispose
    // of them. They expect different statuses, so the memory exception must be told apart from the
    // general one.
    const Case cases[] = {
        {"std::runtime_error", [] { throw std::runtime_error("service"); }, ZI_E_EXCEPTION},
        {"an int", [] { throw 42; }, ZI_E_EXCEPTION},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, ZI_E_NOMEMORY},
        {"CMemoryException*", [] { throw new CMemoryException; }, ZI_E_NOMEMORY},
        {"CException*", [] { throw new CException; }, ZI_E_EXCEPTION},
    };
    CHostStockKey key;
    ASSERT_TRUE(key.Object().Create(&service, "S1", false));
    ASSERT_TRUE(key.Object().UpdateQuote());
    CHostPool pool(0);
    ASSERT_TRUE(pool.Object().Init(&service));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs the thrower when the getter reaches the service's GetField; the quote was bound
        // above so that the getter gets that far.
        service.CallBack(Op::GetField, c.thrower);
        int field = -5;
        EXPECT_EQ(ZiStockKey_GetField(key.Key(), 1, &field), c.status);
        EXPECT_EQ(field, -5);

        // The add fails in every round, so S1 never enters the pool and the next round has to ask
        // the service for it again.
        service.CallBack(Op::GetStockKey, c.thrower);
        int added = -5;
        EXPECT_EQ(ZiPool_AddPoolStockKey(pool.Pool(), "S1", 2, 0, 0, &added), c.status);
        EXPECT_EQ(added, -5);
    }
    // Five cases with two callbacks each. A lower number would mean that a call never reached the
    // service operation meant to throw.
    EXPECT_EQ(service.CallBacksRun(), 10);
    int field = 0;
    // After all the throws the same stock key must still answer normally, with the 59850 from
    // SetUp: no exception left it blocked or without its quote.
    ASSERT_EQ(ZiStockKey_GetField(key.Key(), 1, &field), ZI_OK);
    EXPECT_EQ(field, 59850);
}

} // namespace
