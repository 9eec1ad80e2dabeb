// Symbol lists registered with the quote proxy: what the proxy is told (function, number,
// text, flags and constants), which uses the pool takes and gives back for each token, and
// how a changed list is diffed against the stored one.
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "proxy/ProxyRecord.h"
#include "tests/PoolInspector.h"
#include "tests/PoolTest.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Compared whole against the registry: a symbol missing from the map means no entry at all, which
// is not the same as an entry at 0 uses.
typedef std::map<std::string, int> Counts;
typedef std::map<unsigned long, std::string> Lists;

// The proxy's calls since the last Reset, one line each.
std::vector<std::string> ProxyLog() {
    // Reading leaves the record as it is, so a second call repeats the earlier lines. Tests rely
    // on this when they compare a later log with an earlier one plus the lines since.
    std::vector<std::string> lines;
    for (const zqproxy::ProxyCall& call : zqproxy::Calls()) {
        const std::string number = std::to_string(call.nListNumber);
        const std::string text = "\"" + call.strText + "\"";
        const std::string arg1 = std::to_string(call.nArg1);
        const std::string arg2 = std::to_string(call.nArg2);
        // For ZQAddQuote the number is what the proxy handed out, so it is printed as a result;
        // for update and remove it is an argument. The last branch serves ZQUpdateData, whose line
        // shows the extra text in place of a number.
        if (call.strFunction == "ZQAddQuote")
            lines.push_back("ZQAddQuote(" + text + ", " + arg1 + ", " + arg2 + ") -> " + number);
        else if (call.strFunction == "ZQUpdateQuote")
            lines.push_back("ZQUpdateQuote(" + number + ", " + text + ", " + arg1 + ", " + arg2 +
                            ")");
        else if (call.strFunction == "ZQRemoveQuote")
            lines.push_back("ZQRemoveQuote(" + number + ", " + arg1 + ", " + arg2 + ")");
        else
            lines.push_back(call.strFunction + "(" + text + ", " + arg1 + ", \"" + call.strExtra +
                            "\")");
    }
    return lines;
}

// No token may hold a comma of its own, since the pool would split it in two. An empty vector
// gives the empty text.
std::string Join(const std::vector<std::string>& tokens) {
    std::string list;
    for (std::size_t i = 0; i < tokens.size(); ++i)
        list += (i == 0 ? "" : ",") + tokens[i];
    return list;
}

class QuoteListTest : public PoolTest {
protected:
    // "A" and "a" differ only in case, and "AB" starts with "A", so a token comparison that folds
    // case or matches part of a token shows up in the counts. Cases also use tokens that are no
    // symbol here, such as "A B"; these are expected to get entries too.
    void AddMarket() override {
        for (const char* id : {"A", "B", "C", "D", "E", "AB", "a"})
            service.AddSymbol(id, std::string("Name ") + id);
    }

    // Every entry's use count; the keep flag must be clear on all of them.
    static Counts CountsOf(const CStockkeyPoolMgr2& pool) {
        // A keep flag that is set fails the test but does not stop the loop, so the counts
        // returned are complete. Tests that add with keep set have to count for themselves.
        Counts counts;
        for (const PoolEntryView& entry : CPoolInspector(pool).Entries()) {
            counts[entry.strSymbol] = entry.nUseCount;
            EXPECT_FALSE(entry.bKeep) << entry.strSymbol;
        }
        return counts;
    }

    // The binds and the stock key releases in the call log, in order.
    std::vector<std::string> BindsAndReleases() {
        std::vector<std::string> lines;
        for (const std::string& line : TakeLog()) {
            // 21 is the length of "service: GetStockKey(", and 22 also drops the closing
            // parenthesis. A release loses 4 characters in front and the 11 of ": Release()"
            // behind: "key E: Release()" has 16, which leaves 1, "E". The size test keeps the
            // subtraction from wrapping on short lines. Quote releases start with "quote " and are
            // passed over.
            if (line.compare(0, 21, "service: GetStockKey(") == 0)
                lines.push_back("bind " + line.substr(21, line.size() - 22));
            else if (line.compare(0, 4, "key ") == 0 && line.size() > 11 &&
                     line.compare(line.size() - 11, 11, ": Release()") == 0)
                lines.push_back("release " + line.substr(4, line.size() - 15));
        }
        return lines;
    }
};

// --- Adding a list ---

TEST_F(QuoteListTest, AddRegistersListAndTakesOneUsePerToken) {
    struct Case {
        const char* list;
        Counts counts;
    };
    // Only the comma separates. Empty tokens take no use, each repeat takes one more ("B,A,B"
    // gives B two), and blanks and case belong to the token, so " A" and "A " are two entries,
    // neither of them "A".
    const Case cases[] = {
        {"", {}},
        {",", {}},
        {"A", {{"A", 1}}},
        {"A,,B", {{"A", 1}, {"B", 1}}},
        {"A,B,", {{"A", 1}, {"B", 1}}},
        {"A,A", {{"A", 2}}},
        {"B,A,B", {{"A", 1}, {"B", 2}}},
        {"A B,C", {{"A B", 1}, {"C", 1}}},
        {"a,A", {{"A", 1}, {"a", 1}}},
        {" A,A ", {{" A", 1}, {"A ", 1}}},
    };
    for (bool proxyFlag : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string("'") + c.list + "', proxy flag " + std::to_string(proxyFlag));
            // Restarts the numbering at 7 and empties the call record, so each case expects the
            // same number and a single call.
            zqproxy::Reset(7);
            CStockkeyPoolMgr2 pool;
            ASSERT_TRUE(pool.Init(&service));
            const unsigned long number = pool.AddQuoteListWithData(c.list, proxyFlag, false);
            EXPECT_EQ(number, 7u);
            EXPECT_THAT(ProxyLog(), ElementsAre("ZQAddQuote(\"" + std::string(c.list) + "\", " +
                                                std::to_string(proxyFlag) + ", 1) -> 7"));
            // The text is stored as given, stray commas and blanks included, because removal and
            // update split this stored text again to find the tokens.
            EXPECT_EQ(CPoolInspector(pool).QuoteLists(), (Lists{{7, c.list}}));
            EXPECT_EQ(CountsOf(pool), c.counts);
        }
    }
}

TEST_F(QuoteListTest, AddWithoutServiceReturnsZeroAndCallsNothing) {
    CStockkeyPoolMgr2 pool;
    StartLog();
    // Without Init the result is 0, and the check comes before the proxy is told: otherwise a list
    // would be registered there whose number the caller never learns.
    EXPECT_EQ(pool.AddQuoteListWithData("A,B", true, true), 0u);
    EXPECT_THAT(ProxyLog(), IsEmpty());
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_THAT(CPoolInspector(pool).QuoteLists(), IsEmpty());
    EXPECT_THAT(CPoolInspector(pool).Symbols(), IsEmpty());
}

// The proxy decides its numbers. One that the pool already holds (the proxy reused it) or 0
// (the failure result) takes no uses and is not remembered, and 0 reaches the host; the list
// held under a reused number keeps its text, and is not ended at the proxy. A list under 0
// is ended, since no number reaches the host to end it.
TEST_F(QuoteListTest, AddGivenANumberInUseOrZeroFails) {
    struct Case {
        unsigned long handedOut;
        std::vector<std::string> proxyLog; // after adding A,B as 1
        std::map<DWORD, std::string> proxyLists;
    };
    const Case cases[] = {
        {1, {"ZQAddQuote(\"B,C\", 1, 1) -> 1"}, {{1, "B,C"}}},
        {0, {"ZQAddQuote(\"B,C\", 1, 1) -> 0", "ZQRemoveQuote(0, 1, 1)"}, {{1, "A,B"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handedOut);
        zqproxy::Reset();
        CStockkeyPoolMgr2 pool;
        ASSERT_TRUE(pool.Init(&service));
        ASSERT_EQ(pool.AddQuoteListWithData("A,B", true, false), 1u);
        zqproxy::HandOut(c.handedOut);
        EXPECT_EQ(pool.AddQuoteListWithData("B,C", true, false), 0u);
        std::vector<std::string> log = {"ZQAddQuote(\"A,B\", 1, 1) -> 1"};
        log.insert(log.end(), c.proxyLog.begin(), c.proxyLog.end());
        EXPECT_THAT(ProxyLog(), ElementsAreArray(log));
        EXPECT_EQ(zqproxy::Lists(), c.proxyLists);
        EXPECT_EQ(CPoolInspector(pool).QuoteLists(), (Lists{{1, "A,B"}}));
        EXPECT_EQ(CountsOf(pool), (Counts{{"A", 1}, {"B", 1}}));

        // The first list's uses still go back with it.
        EXPECT_TRUE(pool.RemoveQuoteListWithData(1));
        EXPECT_EQ(CountsOf(pool), Counts{});
        EXPECT_THAT(CPoolInspector(pool).QuoteLists(), IsEmpty());
        EXPECT_TRUE(zqproxy::Lists().empty());
    }
}

// --- Removing a list ---

TEST_F(QuoteListTest, RemoveReleasesEveryTokenAndEndsTheList) {
    struct Case {
        const char* list;
        bool result;
    };
    // An empty token makes the result false, yet the other tokens are still released and the list
    // still ends. The empty list has no token at all and gives true, while "," gives false. So
    // false here does not mean that the list is still there.
    const Case cases[] = {{"", true},      {",", false},    {"A", true},     {"A,A", true},
                          {"A,,B", false}, {"A,B,", false}, {"B,A,B", true}, {"NOPE", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.list + "'");
        zqproxy::Reset();
        CStockkeyPoolMgr2 pool;
        ASSERT_TRUE(pool.Init(&service));
        // One use of A from outside the list, to see that only the list's uses go.
        ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
        const unsigned long number = pool.AddQuoteListWithData(c.list, true, false);
        const std::vector<std::string> added = ProxyLog();

        EXPECT_EQ(pool.RemoveQuoteListWithData(number), c.result);
        std::vector<std::string> expected = added;
        expected.push_back("ZQRemoveQuote(" + std::to_string(number) + ", 1, 1)");
        EXPECT_THAT(ProxyLog(), ElementsAreArray(expected));
        EXPECT_THAT(CPoolInspector(pool).QuoteLists(), IsEmpty());
        // With "A,A" the count of A goes from 1 to 3 and back to 1. Other tokens drop to no use
        // and, not being kept, leave the registry.
        EXPECT_EQ(CountsOf(pool), (Counts{{"A", 1}}));
        EXPECT_TRUE(zqproxy::Lists().empty());

        // A second removal finds nothing and tells the proxy nothing.
        EXPECT_FALSE(pool.RemoveQuoteListWithData(number));
        EXPECT_THAT(ProxyLog(), ElementsAreArray(expected));
    }
}

TEST_F(QuoteListTest, RemoveOfUnknownNumberChangesNothing) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    const unsigned long number = pool.AddQuoteListWithData("A", true, false);
    // Zero, a number not handed out yet and the largest 32-bit value: each must be turned down
    // before the proxy is told or a use is given back.
    for (unsigned long unknown : {0UL, number + 1, 0xFFFFFFFFUL}) {
        SCOPED_TRACE(unknown);
        EXPECT_FALSE(pool.RemoveQuoteListWithData(unknown));
    }
    EXPECT_THAT(ProxyLog(), ElementsAre("ZQAddQuote(\"A\", 1, 1) -> 1"));
    EXPECT_EQ(CPoolInspector(pool).QuoteLists(), (Lists{{number, "A"}}));
    EXPECT_EQ(CountsOf(pool), (Counts{{"A", 1}}));
}

TEST_F(QuoteListTest, RemoveNeedsNoService) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    const unsigned long number = pool.AddQuoteListWithData("A,B", true, false);
    CStockkeyPoolMgr2 copy(pool); // shares the entries, has no service
    // The copy also took over the stored lists, so it knows the number. Giving uses back binds
    // nothing, which is why the missing service does not matter here.
    EXPECT_TRUE(copy.RemoveQuoteListWithData(number));
    // The use counts are shared but each manager has its own registry. The last uses go through
    // the copy, so the entries leave only the copy; the first manager still lists them, at 0 uses.
    EXPECT_EQ(CountsOf(pool), (Counts{{"A", 0}, {"B", 0}}));
    EXPECT_THAT(CPoolInspector(copy).Symbols(), IsEmpty());
    EXPECT_THAT(ProxyLog(),
                ElementsAre("ZQAddQuote(\"A,B\", 1, 1) -> 1", "ZQRemoveQuote(1, 1, 1)"));
}

// --- Changing a list ---

TEST_F(QuoteListTest, UpdateAddsNewTokensAndReleasesLostOnes) {
    struct Case {
        const char* before;
        const char* after;
        Counts counts;
    };
    const Case cases[] = {
        {"A,B", "B,C", {{"B", 1}, {"C", 1}}},
        {"AB", "A,AB", {{"A", 1}, {"AB", 1}}},
        // A symbol keeps one use for each time the list names it.
        {"A,A", "A", {{"A", 1}}},
        {"A", "A,A", {{"A", 2}}},
        {"A,A,B", "B,A,A,A", {{"A", 3}, {"B", 1}}},
        {"A,B,A,A", "A,B", {{"A", 1}, {"B", 1}}},
        {"A", "B,B", {{"B", 2}}},
        {"A,B,C", "C,B,A", {{"A", 1}, {"B", 1}, {"C", 1}}},
        {"A,B", "", {}},
        {"", "A,,B", {{"A", 1}, {"B", 1}}},
        {"A,,B", ",", {}},
        {"A", "a", {{"a", 1}}},
        {"A", "A ", {{"A ", 1}}},
        {"A B", "A,B", {{"A", 1}, {"B", 1}}},
    };
    for (bool proxyFlag : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string("'") + c.before + "' -> '" + c.after + "', proxy flag " +
                         std::to_string(proxyFlag));
            zqproxy::Reset(3);
            CStockkeyPoolMgr2 pool;
            ASSERT_TRUE(pool.Init(&service));
            const unsigned long number = pool.AddQuoteListWithData(c.before, true, false);
            ASSERT_EQ(number, 3u);
            EXPECT_TRUE(pool.UpdateQuoteListWithData(number, c.after, proxyFlag, false));
            EXPECT_THAT(ProxyLog(),
                        ElementsAre("ZQAddQuote(\"" + std::string(c.before) + "\", 1, 1) -> 3",
                                    "ZQUpdateQuote(3, \"" + std::string(c.after) + "\", " +
                                        std::to_string(proxyFlag) + ", 1)"));
            EXPECT_EQ(CPoolInspector(pool).QuoteLists(), (Lists{{3, c.after}}));
            EXPECT_EQ(zqproxy::Lists().at(3), c.after);
            EXPECT_EQ(CountsOf(pool), c.counts);
            // Ending the list gives back every use it holds.
            pool.RemoveQuoteListWithData(number);
            for (const auto& count : CountsOf(pool))
                EXPECT_EQ(count.second, 0) << count.first;
        }
    }
}

// A clear lets go of a list's uses; the list then gives a symbol it still names one use. A
// later change that names it less often keeps that use: the stock key and its series stay
// for as long as the list names the symbol.
TEST_F(QuoteListTest, AChangeKeepsTheStockKeyOfASymbolTheListStillNames) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    const unsigned long number = pool.AddQuoteListWithData("E,E,A", true, false);
    pool.ClearPoolStockKey();
    ASSERT_TRUE(pool.UpdateQuoteListWithData(number, "E,E,B", true, false));
    ASSERT_EQ(CountsOf(pool), (Counts{{"B", 1}, {"E", 1}}));
    CStockKey2* key = pool.GetPoolStockKey("E");
    ASSERT_TRUE(key->RefTickID(1));
    EXPECT_TRUE(pool.UpdateQuoteListWithData(number, "E,B", true, false));
    EXPECT_EQ(pool.GetPoolStockKey("E"), key);
    EXPECT_EQ(service.OutstandingNamed("tick E/1"), 1);
    EXPECT_EQ(CountsOf(pool), (Counts{{"B", 1}, {"E", 1}}));
    EXPECT_TRUE(key->UnrefTickID(1));
    EXPECT_TRUE(pool.RemoveQuoteListWithData(number));
    EXPECT_THAT(CountsOf(pool), IsEmpty());
}

TEST_F(QuoteListTest, UpdateAddsInNewOrderThenReleasesInOldOrderThenChecks) {
    // The default maximum of 0 destroys a retired stock key at once, which is what puts its
    // release in the log. A pool with room in its unused store would keep it bound and log
    // nothing.
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    const unsigned long number = pool.AddQuoteListWithData("E,B,A", true, false);
    // B stays in the list but its entry has left the pool meanwhile.
    ASSERT_TRUE(pool.DelPoolStockKey("B"));
    ASSERT_EQ(pool.GetPoolStockKey("B"), nullptr);

    StartLog();
    EXPECT_TRUE(pool.UpdateQuoteListWithData(number, "D,B,C", true, false));
    // D and C are missing from the old list and are bound in the new list's order; E and A are
    // missing from the new one and are released in the old list's order. B is in both, so the diff
    // passes it over, and only the final check finds it without an entry and binds it.
    EXPECT_THAT(BindsAndReleases(),
                ElementsAre("bind D", "bind C", "release E", "release A", "bind B"));
    EXPECT_EQ(CountsOf(pool), (Counts{{"B", 1}, {"C", 1}, {"D", 1}}));
}

TEST_F(QuoteListTest, UpdateRefusedByProxyLeavesEverything) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    const unsigned long number = pool.AddQuoteListWithData("A,B", true, false);
    zqproxy::RefuseUpdates(1);
    StartLog();
    EXPECT_FALSE(pool.UpdateQuoteListWithData(number, "B,C", true, false));
    // C has no entry yet, so taking its use would have logged a bind. The empty log shows that the
    // proxy is asked before the pool changes anything, and a refusal leaves nothing to undo.
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_THAT(ProxyLog(),
                ElementsAre("ZQAddQuote(\"A,B\", 1, 1) -> 1", "ZQUpdateQuote(1, \"B,C\", 1, 1)"));
    EXPECT_EQ(CPoolInspector(pool).QuoteLists(), (Lists{{number, "A,B"}}));
    EXPECT_EQ(CountsOf(pool), (Counts{{"A", 1}, {"B", 1}}));

    // The next one is taken, and is diffed against the list that stayed stored.
    EXPECT_TRUE(pool.UpdateQuoteListWithData(number, "B,C", false, false));
    // Had the refused text been stored, this diff would compare "B,C" with itself, find nothing
    // lost and leave A at 1.
    EXPECT_EQ(CountsOf(pool), (Counts{{"B", 1}, {"C", 1}}));
}

TEST_F(QuoteListTest, UpdateOfUnknownOrRemovedNumberCallsNothing) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    const unsigned long kept = pool.AddQuoteListWithData("A", true, false);
    const unsigned long removed = pool.AddQuoteListWithData("B", true, false);
    ASSERT_TRUE(pool.RemoveQuoteListWithData(removed));
    // Includes the removal of the second list, so the comparison below shows that no update got as
    // far as the proxy.
    const std::vector<std::string> before = ProxyLog();
    for (unsigned long number : {removed, 0UL, removed + 1, 0xFFFFFFFFUL}) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(pool.UpdateQuoteListWithData(number, "C", true, false));
    }
    EXPECT_THAT(ProxyLog(), ElementsAreArray(before));
    EXPECT_EQ(CPoolInspector(pool).QuoteLists(), (Lists{{kept, "A"}}));
    EXPECT_EQ(CountsOf(pool), (Counts{{"A", 1}}));
}

TEST_F(QuoteListTest, UpdateWithoutServiceCallsNothing) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    const unsigned long number = pool.AddQuoteListWithData("A", true, false);
    CStockkeyPoolMgr2 copy(pool);
    // The copy knows the list but has no service to bind B with, so it refuses before telling the
    // proxy. Proxy, stored text and shared counts therefore still agree.
    EXPECT_FALSE(copy.UpdateQuoteListWithData(number, "B", true, false));
    EXPECT_THAT(ProxyLog(), ElementsAre("ZQAddQuote(\"A\", 1, 1) -> 1"));
    EXPECT_EQ(CPoolInspector(copy).QuoteLists(), (Lists{{number, "A"}}));
    EXPECT_EQ(CountsOf(pool), (Counts{{"A", 1}}));
}

// The diff over long lists, against a plain model of the same rules: every token of the new
// list not in the old one is added, every token of the old not in the new is released, then
// every token of the new list without an entry gets one.
TEST_F(QuoteListTest, UpdateDiffHoldsOnThousandsOfSymbols) {
    std::mt19937 rng(20240601);
    std::vector<std::string> universe;
    for (int i = 0; i < 4000; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "S%04d", i);
        universe.push_back(text);
    }
    // Random lists of 2500 tokens from the universe, some twice.
    auto drawList = [&]() {
        std::vector<std::string> tokens = universe;
        std::shuffle(tokens.begin(), tokens.end(), rng);
        tokens.resize(2000);
        for (int i = 0; i < 500; ++i)
            tokens.push_back(tokens[rng() % tokens.size()]);
        std::shuffle(tokens.begin(), tokens.end(), rng);
        return tokens;
    };

    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    std::vector<std::string> current = drawList();
    Counts model;
    for (const std::string& token : current)
        ++model[token];
    const unsigned long number = pool.AddQuoteListWithData(Join(current).c_str(), true, false);
    ASSERT_EQ(CountsOf(pool), model);

    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const std::vector<std::string> next = drawList();
        // The list holds one use for each time it names a symbol, and nothing else does.
        model.clear();
        for (const std::string& token : next)
            ++model[token];

        ASSERT_TRUE(pool.UpdateQuoteListWithData(number, Join(next).c_str(), true, false));
        ASSERT_EQ(CountsOf(pool), model);
        EXPECT_EQ(CPoolInspector(pool).QuoteLists().at(number), Join(next));
        current = next;
    }
    // Ending it gives every use back.
    EXPECT_TRUE(pool.RemoveQuoteListWithData(number));
    EXPECT_THAT(CountsOf(pool), IsEmpty());
}

// --- Lists that leave nothing behind ---

TEST_F(QuoteListTest, AddPoolStockKeysRegistersOnlyWhileAdding) {
    struct Case {
        const char* list;
        bool keep;
        bool result;
        Counts counts;
    };
    // An empty token turns the result false but does not end the loop: ",A" still takes its use of
    // A. A caller that gets false may therefore hold uses that it has to give back.
    const Case cases[] = {
        {"", false, true, {}},
        {"A,B", true, true, {{"A", 1}, {"B", 1}}},
        {"A,B,", false, false, {{"A", 1}, {"B", 1}}},
        {",A", true, false, {{"A", 1}}},
        {"A,A", false, true, {{"A", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.list + "'");
        zqproxy::Reset(9);
        CStockkeyPoolMgr2 pool;
        ASSERT_TRUE(pool.Init(&service));
        EXPECT_EQ(pool.AddPoolStockKeys(c.list, c.keep), c.result);
        // The list is registered and removed within the one call, yet the uses stay taken. This
        // differs from RemoveQuoteListWithData, which gives back one use per token.
        EXPECT_THAT(ProxyLog(),
                    ElementsAre("ZQAddQuote(\"" + std::string(c.list) + "\", 1, 1) -> 9",
                                "ZQRemoveQuote(9, 1, 1)"));
        EXPECT_THAT(CPoolInspector(pool).QuoteLists(), IsEmpty());
        Counts counts;
        for (const PoolEntryView& entry : CPoolInspector(pool).Entries()) {
            counts[entry.strSymbol] = entry.nUseCount;
            // The entries are walked here because CountsOf expects the keep flag to be clear,
            // while some of these cases set it.
            EXPECT_EQ(entry.bKeep, c.keep) << entry.strSymbol;
        }
        EXPECT_EQ(counts, c.counts);
    }
}

TEST_F(QuoteListTest, AddPoolStockKeysWithoutServiceCallsNothing) {
    CStockkeyPoolMgr2 pool;
    EXPECT_FALSE(pool.AddPoolStockKeys("A,B", true));
    // The empty list gives true once there is a service, so the false here comes from the missing
    // service and not from a token.
    EXPECT_FALSE(pool.AddPoolStockKeys("", false));
    EXPECT_THAT(ProxyLog(), IsEmpty());
    EXPECT_THAT(CPoolInspector(pool).Symbols(), IsEmpty());
}

TEST_F(QuoteListTest, UpdatePoolStockKeysDoesNothing) {
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    StartLog();
    // True is returned with or without a service and whatever the list, so it does not tell a
    // caller that the symbols are in the pool.
    EXPECT_TRUE(pool.UpdatePoolStockKeys("A,B", true));
    EXPECT_TRUE(pool.UpdatePoolStockKeys("", false));
    CStockkeyPoolMgr2 unset;
    EXPECT_TRUE(unset.UpdatePoolStockKeys("A", false));
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_THAT(ProxyLog(), IsEmpty());
    EXPECT_THAT(CPoolInspector(pool).Symbols(), IsEmpty());
}

TEST_F(QuoteListTest, UpdateStocksDataPassesValueThrough) {
    CStockkeyPoolMgr2 pool; // no service needed
    // The lowest value is written as a subtraction because 2147483648 does not fit a 32-bit long,
    // so it cannot be written as a long literal and negated there.
    for (long value : {0L, 7L, -1L, 2147483647L, -2147483647L - 1})
        pool.UpdateStocksData(value, "A,B");
    pool.UpdateStocksData(3, "");
    EXPECT_THAT(
        ProxyLog(),
        ElementsAre("ZQUpdateData(\"A,B\", 0, \"\")", "ZQUpdateData(\"A,B\", 7, \"\")",
                    "ZQUpdateData(\"A,B\", -1, \"\")", "ZQUpdateData(\"A,B\", 2147483647, \"\")",
                    "ZQUpdateData(\"A,B\", -2147483648, \"\")", "ZQUpdateData(\"\", 3, \"\")"));
    // The list goes to the proxy as one unsplit text, and none of its symbols gets an entry or a
    // use.
    EXPECT_THAT(CPoolInspector(pool).Symbols(), IsEmpty());
}

} // namespace
