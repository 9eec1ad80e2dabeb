// CTextSet, which the quote list diff asks whether a token is in the other list: it answers as
// a set of its tokens' texts would, under its keyed hash and under one that sends every text
// to one slot; and symbols chosen to collide under a fixed hash cost the keyed table nothing
// special.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/String.h"
#include "pool/internal/TextSet.h"
#include "pool/internal/TextTable.h"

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

// Every text in one slot: the table is one run.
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

struct TokenText {
    const CString& operator()(const CString* token) const noexcept { return *token; }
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

// Every case against a std::set of the same texts.
template <class Set> void ExpectAnswersOfASet() {
    for (const ListCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::set<std::string> model(c.tokens.begin(), c.tokens.end());
        const std::vector<CString> tokens = Texts(c.tokens);
        const Set set(tokens);

        std::vector<std::string> asked = c.tokens;
        asked.insert(asked.end(), c.probes.begin(), c.probes.end());
        for (const std::string& probe : asked) {
            SCOPED_TRACE("asked '" + probe + "' (" + std::to_string(probe.size()) + " bytes)");
            EXPECT_EQ(set.Contains(Text(probe)), model.count(probe) == 1);
        }
    }
}

TEST(TextSetTest, KeyedTableAnswersAsASetOfItsTokens) {
    ExpectAnswersOfASet<CTextSet>();
}

TEST(TextSetTest, OneRunOfEveryTextAnswersAsASetOfThem) {
    ExpectAnswersOfASet<CBasicTextSet<ConstantHash>>();
}

TEST(TextSetTest, SymbolsCollidingUnderAFixedHashAreOrdinaryForTheKeyedOne) {
    const std::size_t count = 500;
    const std::vector<std::string> colliding = CollidingUnderFixedHash(2 * count, TableSize(count));
    // Half of them listed, the other half asked for and absent: under the fixed hash every
    // question would walk the whole run.
    const std::vector<std::string> listed(colliding.begin(), colliding.begin() + count);
    const std::vector<std::string> absent(colliding.begin() + count, colliding.end());
    const std::vector<CString> tokens = Texts(listed);

    // They do collide: under the fixed hash they make one run, which every question about
    // an absent one walks to its end; under the keyed hash no run is long.
    typedef CTextTable<const CString*, TokenText, FixedHash> FixedTable;
    typedef CTextTable<const CString*, TokenText> KeyedTable;
    FixedTable fixed;
    KeyedTable keyed;
    fixed.Reserve(tokens.size());
    keyed.Reserve(tokens.size());
    for (const CString& token : tokens) {
        fixed.Insert(&token);
        keyed.Insert(&token);
    }
    EXPECT_GE(fixed.LongestProbe(), count - 1);
    EXPECT_LT(keyed.LongestProbe(), 64u);

    for (const std::string& text : listed) {
        EXPECT_TRUE(fixed.Find(Text(text))) << text;
        EXPECT_TRUE(keyed.Find(Text(text))) << text;
    }
    for (const std::string& text : absent) {
        EXPECT_FALSE(fixed.Find(Text(text))) << text;
        EXPECT_FALSE(keyed.Find(Text(text))) << text;
    }
}

} // namespace
