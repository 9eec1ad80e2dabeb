// CTextSet, which the quote list diff asks whether a token is in the other list: it answers as
// a set of its tokens' texts would, under its keyed hash and when it falls back to sorting,
// and symbols chosen to collide under a fixed hash cost it nothing special.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/String.h"
#include "pool/TextSet.h"

namespace {

CString Text(const std::string& text) {
    return CString(text.data(), static_cast<int>(text.size()));
}

std::vector<CString> Texts(const std::vector<std::string>& texts) {
    std::vector<CString> made;
    for (const std::string& text : texts)
        made.push_back(Text(text));
    return made;
}

// Every text in one slot: the table fills one run until a probe passes the bound.
struct ConstantHash {
    std::uint64_t operator()(const CString&) const { return 7; }
};

// The quote list diff's former hash: FNV-1a over the bytes, its halves folded, a fixed
// function whose collisions anyone can compute.
std::uint64_t FixedHashOf(const char* bytes, std::size_t length) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (std::size_t i = 0; i < length; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ULL;
    }
    return hash ^ (hash >> 32);
}
struct FixedHash {
    std::uint64_t operator()(const CString& text) const {
        return FixedHashOf(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    }
};

// The table size the set takes for `count` tokens.
std::size_t TableSize(std::size_t count) {
    std::size_t size = 16;
    while (size < 2 * count)
        size *= 2;
    return size;
}

// `count` texts of six characters from [0-9A-Z] that FixedHash sends to slot 0 of a table of
// `tableSize` slots.
std::vector<std::string> CollidingUnderFixedHash(std::size_t count, std::size_t tableSize) {
    static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<std::string> found;
    std::string text(6, '0');
    for (std::uint64_t index = 0; found.size() < count; ++index) {
        std::uint64_t rest = index;
        for (char& ch : text) {
            ch = kAlphabet[rest % 36];
            rest /= 36;
        }
        if ((FixedHashOf(text.data(), text.size()) & (tableSize - 1)) == 0)
            found.push_back(text);
    }
    return found;
}

struct ListCase {
    const char* name;
    std::vector<std::string> tokens;
    std::vector<std::string> probes; // asked besides the tokens themselves
};

std::vector<ListCase> Cases() {
    std::vector<std::string> many;
    for (int i = 0; i < 1000; ++i)
        many.push_back("S" + std::to_string(i * 7));
    std::vector<std::string> manyProbes;
    for (int i = 0; i < 7000; i += 3)
        manyProbes.push_back("S" + std::to_string(i));

    const std::string sixteen = "ABCDEFGHIJKLMNOP";
    const std::string zero(1, '\0');
    return {
        {"empty list", {}, {"", "S1", sixteen}},
        {"one token", {"S1"}, {"", "S", "S10", "s1", "S1 ", " S1"}},
        {"duplicates", {"S1", "S2", "S1", "S1", "S2", "S3", "S1"}, {"S4", "S", ""}},
        {"only duplicates", {"S1", "S1", "S1"}, {"S2", ""}},
        {"empty tokens", {"", "S1", "", ""}, {" ", "S"}},
        {"only an empty token", {""}, {" ", "S1", zero}},
        {"longer than fifteen",
         {sixteen, sixteen + "Q", sixteen + sixteen, "a text well past the fifteen kept inside"},
         {sixteen.substr(0, 15), sixteen + "R", sixteen + sixteen + "Q", sixteen.substr(1)}},
        {"differing in the last byte only",
         {"A1", "ABCDEFG1", "ABCDEFGH1", sixteen + "1", "X\x7f"},
         {"A2", "ABCDEFG2", "ABCDEFGH2", sixteen + "2", "X\x80", "X\xff"}},
        {"differing in length only",
         {"A", "AA", "AAAA", "AAAAAAA", "AAAAAAAA", std::string(9, 'A'), std::string(16, 'A'),
          std::string(17, 'A')},
         {"", "AAA", "AAAAA", "AAAAAA", std::string(10, 'A'), std::string(15, 'A'),
          std::string(18, 'A'), std::string(24, 'A')}},
        {"differing in trailing zero bytes only",
         {"S1", "S1" + zero + zero, std::string(8, '\0')},
         {"S1" + zero, "S1" + zero + zero + zero, zero, std::string(7, '\0'),
          std::string(9, '\0')}},
        {"high bytes", {"\x80", "\xff\xfe", "S\xe9"}, {"\x81", "\xfe\xff", "S\xc9", "S"}},
        {"a thousand tokens", many, manyProbes},
    };
}

// Every case against a std::set of the same texts; `sortsFor` says, from the number of
// distinct texts, whether the set should have given its table up.
template <class Set> void ExpectAnswersOfASet(bool (*sortsFor)(std::size_t distinct)) {
    for (const ListCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::set<std::string> model(c.tokens.begin(), c.tokens.end());
        const std::vector<CString> tokens = Texts(c.tokens);
        const Set set(tokens);
        EXPECT_EQ(set.IsSorted(), sortsFor(model.size()));

        std::vector<std::string> asked = c.tokens;
        asked.insert(asked.end(), c.probes.begin(), c.probes.end());
        for (const std::string& probe : asked) {
            SCOPED_TRACE("asked '" + probe + "' (" + std::to_string(probe.size()) + " bytes)");
            EXPECT_EQ(set.Contains(Text(probe)), model.count(probe) == 1);
        }
    }
}

TEST(TextSetTest, KeyedTableAnswersAsASetOfItsTokens) {
    // No list here fills a run of the keyed table past the bound.
    ExpectAnswersOfASet<CTextSet>([](std::size_t) { return false; });
}

TEST(TextSetTest, SortedTokensAnswerAsASetOfThem) {
    // One slot for every text and no room to probe: sorted as soon as two texts differ.
    ExpectAnswersOfASet<CBasicTextSet<ConstantHash, 0>>(
        [](std::size_t distinct) { return distinct > 1; });
}

// No token lies more than the bound past its home slot; one that would makes the set sort.
TEST(TextSetTest, SortsOnceATokenWouldLiePastTheBound) {
    struct Case {
        std::size_t distinct;
        bool sorted;
    };
    const Case cases[] = {{1, false}, {3, false}, {4, false}, {5, true}, {12, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distinct) + " texts in one slot, probes of up to 3");
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < c.distinct; ++i)
            texts.push_back("T" + std::to_string(i));
        const std::vector<CString> tokens = Texts(texts);
        const CBasicTextSet<ConstantHash, 3> set(tokens);
        EXPECT_EQ(set.IsSorted(), c.sorted);
        for (const std::string& text : texts)
            EXPECT_TRUE(set.Contains(Text(text))) << text;
        for (const char* absent : {"T", "U0", "T12"})
            EXPECT_FALSE(set.Contains(CString(absent))) << absent;
    }
}

TEST(TextSetTest, SymbolsCollidingUnderAFixedHashAreOrdinaryForTheKeyedOne) {
    const std::size_t count = 500;
    const std::vector<std::string> colliding = CollidingUnderFixedHash(2 * count, TableSize(count));
    // Half of them listed, the other half asked for and absent: under the fixed hash every
    // question would walk the whole run.
    const std::vector<std::string> listed(colliding.begin(), colliding.begin() + count);
    const std::vector<std::string> absent(colliding.begin() + count, colliding.end());
    const std::vector<CString> tokens = Texts(listed);

    // They do collide: under the fixed hash the set gives its table up.
    const CBasicTextSet<FixedHash> fixed(tokens);
    EXPECT_TRUE(fixed.IsSorted());
    const CTextSet keyed(tokens);
    EXPECT_FALSE(keyed.IsSorted());

    for (const std::string& text : listed) {
        EXPECT_TRUE(fixed.Contains(Text(text))) << text;
        EXPECT_TRUE(keyed.Contains(Text(text))) << text;
    }
    for (const std::string& text : absent) {
        EXPECT_FALSE(fixed.Contains(Text(text))) << text;
        EXPECT_FALSE(keyed.Contains(Text(text))) << text;
    }
}

} // namespace
