// CTextTable, the library's hash table by symbol text (the registry's index, the quote lists'
// token sets): after any mix of inserts and erases it holds exactly the entries of a map
// kept beside it, each found as the value it was given, also when texts crowd into the same
// slots, when a run of them wraps past the end of the table, and when the table grows. In
// the pool, the allocation sweep checks after every failed allocation that the registry
// holds its invariant (CPoolInspector::IndexAgrees).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AllocationHooks.h"
#include "platform/String.h"
#include "pool/internal/TextTable.h"

namespace {

typedef std::map<CString, int> Map;

// The home slot of a text is the number it starts with ("15b" lives at slot 15), so a case
// can crowd texts together and wrap them past the end of a table of 16. A bit far above any
// mask, among the 32 a slot keeps, keeps every hash nonzero.
struct HomeHash {
    std::uint64_t operator()(const CString& text) const {
        return static_cast<std::uint64_t>(std::atoi(text.GetString())) | (1ULL << 31);
    }
};

// A value is the map's entry, which a map never moves.
typedef const Map::value_type* Value;
struct TextOf {
    const CString& operator()(Value value) const noexcept { return value->first; }
};
typedef CTextTable<Value, TextOf, HomeHash> Index;

// As HomeHash, but a text that starts with "z" keeps none of its number in the 32 bits a slot
// keeps ("z5" hashes to 5 << 32): those texts all stand for the same stored hash, the one a
// hash of 0 is taken as, and so crowd together with the texts whose home is that one's.
struct HighHash {
    std::uint64_t operator()(const CString& text) const {
        const char* chars = text.GetString();
        if (chars[0] == 'z')
            return static_cast<std::uint64_t>(std::atoi(chars + 1)) << 32;
        return HomeHash()(text);
    }
};

// Adds `text` to the map and the index, as the pool does: room first.
void Add(Map& map, Index& index, const std::string& text) {
    index.Reserve(map.size() + 1);
    index.Insert(&*map.emplace(CString(text.c_str()), 0).first);
}

void Remove(Map& map, Index& index, const std::string& text) {
    auto found = map.find(CString(text.c_str()));
    ASSERT_NE(found, map.end()) << text;
    EXPECT_EQ(index.Erase(found->first), &*found) << text; // it gives the value it forgets
    map.erase(found);
}

// Every text of the map found at its own entry; every other text asked for not found.
void ExpectAgrees(Map& map, const Index& index, const std::vector<std::string>& absent) {
    EXPECT_EQ(index.Size(), map.size());
    for (auto entry = map.begin(); entry != map.end(); ++entry) {
        const Value* found = index.Find(entry->first);
        ASSERT_NE(found, nullptr) << entry->first.GetString();
        EXPECT_EQ(*found, &*entry) << entry->first.GetString();
    }
    for (const std::string& text : absent)
        EXPECT_EQ(index.Find(CString(text.c_str())), nullptr) << text;
}

struct Case {
    const char* name;
    std::vector<std::string> added;   // in this order
    std::vector<std::string> removed; // then these, in this order
};

TEST(TextTableTest, HoldsExactlyTheMapsEntries) {
    const Case cases[] = {
        {"empty", {}, {}},
        {"one, removed", {"3a"}, {"3a"}},
        {"a run of one home, its first removed", {"3a", "3b", "3c", "3d"}, {"3a"}},
        {"a run of one home, its middle removed", {"3a", "3b", "3c", "3d"}, {"3b"}},
        {"a run of one home, its last removed", {"3a", "3b", "3c", "3d"}, {"3d"}},
        {"two homes interleaved, the earlier home's removed",
         {"3a", "4a", "3b", "4b", "3c"},
         {"3a", "3b"}},
        {"an entry at its home behind a run stays", {"3a", "3b", "5a", "3c"}, {"3a"}},
        {"a run wrapping past the end, its first removed", {"14a", "14b", "15a", "14c"}, {"14a"}},
        {"a run wrapping past the end, all removed",
         {"15a", "15b", "15c", "0a", "1a"},
         {"15b", "15a", "0a", "15c", "1a"}},
        {"growing while crowded",
         {"1a", "1b", "1c", "1d", "1e", "1f", "1g", "1h", "1i", "17a"},
         {"1a", "17a"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Map map;
        Index index;
        for (const std::string& text : test.added)
            Add(map, index, text);
        for (const std::string& text : test.removed)
            Remove(map, index, text);
        ExpectAgrees(map, index, test.removed);
    }
}

TEST(TextTableTest, AgreesWithTheMapThroughRandomChanges) {
    // Twelve homes for two hundred texts: long runs that cross and wrap.
    std::vector<std::string> texts;
    for (int i = 0; i < 200; ++i)
        texts.push_back(std::to_string(i % 12 + 4 * (i % 5)) + "x" + std::to_string(i));
    std::mt19937 random(20261223);
    Map map;
    Index index;
    for (int step = 0; step < 4000; ++step) {
        const std::string& text = texts[random() % texts.size()];
        if (map.count(CString(text.c_str())))
            Remove(map, index, text);
        else
            Add(map, index, text);
        if (step % 97 == 0) {
            SCOPED_TRACE("step " + std::to_string(step));
            std::vector<std::string> absent;
            for (const std::string& other : texts) {
                if (!map.count(CString(other.c_str())))
                    absent.push_back(other);
            }
            ExpectAgrees(map, index, absent);
        }
    }
}

// Homes come from the bits a slot keeps: the lookups, the moves of an erase and the
// re-placing of a growth must all agree on them, also for texts whose hash differs only
// above those bits, and for one whose kept bits are 0.
TEST(TextTableTest, HashesThatDifferOnlyAboveTheKeptBitsShareAHome) {
    typedef CTextTable<Value, TextOf, HighHash> HighIndex;
    std::vector<std::string> texts;
    for (int i = 0; i < 24; ++i)
        texts.push_back("z" + std::to_string(i));
    for (int i = 0; i < 24; ++i)
        texts.push_back(std::to_string(i % 3) + "h" + std::to_string(i));
    std::mt19937 random(20261226);
    Map map;
    HighIndex index;
    for (int step = 0; step < 3000; ++step) {
        const std::string& text = texts[random() % texts.size()];
        const CString key(text.c_str());
        auto found = map.find(key);
        if (found != map.end()) {
            EXPECT_EQ(index.Erase(found->first), &*found) << text;
            map.erase(found);
        } else {
            index.Reserve(map.size() + 1);
            index.Insert(&*map.emplace(key, 0).first);
        }
        if (step % 61 != 0)
            continue;
        SCOPED_TRACE("step " + std::to_string(step));
        EXPECT_EQ(index.Size(), map.size());
        for (const std::string& other : texts) {
            const Value* at = index.Find(CString(other.c_str()));
            auto entry = map.find(CString(other.c_str()));
            if (entry == map.end()) {
                EXPECT_EQ(at, nullptr) << other;
                continue;
            }
            ASSERT_NE(at, nullptr) << other;
            EXPECT_EQ(*at, &*entry) << other;
        }
    }
}

// Eight values, three homes: the table of 16 slots that one more outgrows.
void AddEightCrowded(Map& map, Index& index) {
    for (int i = 0; i < 8; ++i)
        Add(map, index, std::to_string(i % 3) + "g" + std::to_string(i));
}

TEST(TextTableTest, AGrowthMakesOneAllocation) {
    // The slots are one block, values and hashes together.
    Map map;
    Index index;
    AddEightCrowded(map, index);
    const long before = testalloc::Count();
    index.Reserve(9);
    EXPECT_EQ(testalloc::Count() - before, 1);
    ExpectAgrees(map, index, {"0g9", "1g9"});
}

// A growth that fails leaves the table as it was, with every entry found and the room it had.
TEST(TextTableTest, AFailedGrowthLeavesTheTableAsItWas) {
    Map map;
    Index index;
    AddEightCrowded(map, index);
    const std::size_t longest = index.LongestProbe();
    bool threw = false;
    testalloc::FailAfter(0);
    try {
        index.Reserve(9);
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    const bool failed = !testalloc::Armed();
    testalloc::Disarm();
    EXPECT_TRUE(threw);
    EXPECT_TRUE(failed);
    ExpectAgrees(map, index, {"0g9", "1g9"});
    EXPECT_EQ(index.LongestProbe(), longest);
    // The room for eight is still there: reserving it again allocates nothing.
    const long before = testalloc::Count();
    index.Reserve(8);
    EXPECT_EQ(testalloc::Count(), before);
    Add(map, index, "2g9");
    ExpectAgrees(map, index, {"0g9"});
}

TEST(TextTableTest, ReserveThenInsertStaysWithinTheRoomMade) {
    // Room made once for ten entries: the ten inserts leave the table where it was.
    Map map;
    Index index;
    index.Reserve(10);
    const Value* first = nullptr;
    for (int i = 0; i < 10; ++i) {
        const std::string text = std::to_string(i) + "r";
        index.Insert(&*map.emplace(CString(text.c_str()), i).first);
        if (i == 0)
            first = index.Find(CString("0r"));
    }
    EXPECT_EQ(index.Find(CString("0r")), first);
    ExpectAgrees(map, index, {"10r"});
}

// The registry erases a value by the value's own text object; any other owner may pass an
// equal text of its own, which must find the same value past neighbours of the same home that
// differ from it only late (around a word and two words in), in length, or after a zero.
TEST(TextTableTest, EraseByAnEqualTextOfTheCallersOwnFindsTheValue) {
    const std::string sixteen(15, 'a');
    const std::string forty(39, 'b');
    struct EraseCase {
        const char* name;
        std::vector<std::string> added; // all erased, in this order and then in reverse
    };
    const EraseCase cases[] = {
        {"differing in the last byte or by one around two words",
         {"3" + sixteen, "3" + sixteen.substr(1) + "b", "3" + sixteen.substr(1),
          "3" + sixteen + "a"}},
        {"differing in the last byte or by one around a word",
         {"3aaaaaa", "3aaaaaab", "3aaaaaaa", "3aaaaaaaa"}},
        {"differing only after a zero",
         {"3ab", std::string("3ab\0c", 5), std::string("3ab\0d", 5), std::string("3ab\0", 4)}},
        {"longer than two words, differing in the middle or at the end",
         {"3" + forty, "3" + forty.substr(1) + "c",
          "3" + forty.substr(0, 19) + "c" + forty.substr(20)}},
        {"a run wrapping past the end", {"15x", "15xx", "15xxx", "0x", "15x" + sixteen}},
    };
    for (const EraseCase& c : cases) {
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reversed ? ", erased in reverse" : ""));
            std::vector<CString> texts;
            for (const std::string& text : c.added)
                texts.emplace_back(text.data(), static_cast<int>(text.size()));
            Map map;
            Index index;
            for (const CString& text : texts) {
                index.Reserve(map.size() + 1);
                index.Insert(&*map.emplace(text, 0).first);
            }
            ASSERT_EQ(index.Size(), texts.size());
            if (reversed)
                std::reverse(texts.begin(), texts.end());
            for (std::size_t erased = 0; erased < texts.size(); ++erased) {
                const CString copy(texts[erased]); // equal, and not the map's own object
                const auto found = map.find(copy);
                ASSERT_NE(found, map.end());
                ASSERT_NE(&found->first, &copy);
                EXPECT_EQ(index.Erase(copy), &*found) << erased;
                map.erase(found);
                EXPECT_EQ(index.Size(), map.size());
                for (std::size_t at = 0; at < texts.size(); ++at) {
                    const Value* left = index.Find(texts[at]);
                    if (at <= erased) {
                        EXPECT_EQ(left, nullptr) << at;
                    } else {
                        ASSERT_NE(left, nullptr) << at;
                        EXPECT_EQ(*left, &*map.find(texts[at])) << at;
                    }
                }
            }
        }
    }
}

TEST(TextTableTest, SwapAndClearTakeTheWholeIndex) {
    Map mine;
    Map theirs;
    Index myIndex;
    Index theirIndex;
    Add(mine, myIndex, "1m");
    Add(theirs, theirIndex, "2t");
    Add(theirs, theirIndex, "3t");
    mine.swap(theirs);
    myIndex.Swap(theirIndex);
    ExpectAgrees(mine, myIndex, {"1m"});
    ExpectAgrees(theirs, theirIndex, {"2t", "3t"});
    theirIndex.Clear();
    theirs.clear();
    ExpectAgrees(theirs, theirIndex, {"1m"});
    Add(theirs, theirIndex, "1m");
    ExpectAgrees(theirs, theirIndex, {});
}

} // namespace
