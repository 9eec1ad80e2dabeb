// CString, the text type of the library's interface: every operation takes any position or
// length, keeps its text zero-terminated, and copies symbol texts without the heap.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__has_include)
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif
#endif

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/String.h"
#include "tests/AllocationHooks.h"

namespace {

// The text as the interface shows it; also checks that the length and the terminating zero
// agree, which every operation must keep.
std::string TextOf(const CString& text) {
    // strlen finds the first zero and GetLength reports the stored length. An operation that moved
    // one without the other, such as a cut that left the old zero in place, is caught here by
    // whichever test called it.
    EXPECT_EQ(std::strlen(text.GetString()), static_cast<std::size_t>(text.GetLength()))
        << "length and terminating zero disagree";
    return std::string(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

// Compare is checked for its sign alone, so its result is reduced to -1, 0 or 1 before it meets
// the tables.
int Sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// The three texts sit around the point where storage changes: fifteen characters fit in the object
// itself, sixteen need the heap, and kLong, with 51, is well beyond.
const char kLong[] = "a text well past the fifteen characters kept inside";
const char kFifteen[] = "ABCDEFGHIJKLMNO";
const char kSixteen[] = "ABCDEFGHIJKLMNOP";

// --- Construction, copy, move and assignment ---

TEST(StringTest, ConstructsFromTextNullAndLength) {
    struct Case {
        const char* name;
        CString text;
        std::string expected;
    };
    // A null pointer counts as an empty text, with or without a length. A length that is zero or
    // negative also gives an empty text, down to INT_MIN, and a positive one cuts: 3 of "abcdef"
    // leaves "abc".
    const Case cases[] = {
        {"default", CString(), ""},
        {"null", CString(static_cast<const char*>(nullptr)), ""},
        {"empty", CString(""), ""},
        {"short", CString("S1"), "S1"},
        {"fifteen", CString(kFifteen), kFifteen},
        {"sixteen", CString(kSixteen), kSixteen},
        {"long", CString(kLong), kLong},
        {"length cuts", CString("abcdef", 3), "abc"},
        {"length zero", CString("abcdef", 0), ""},
        {"length negative", CString("abcdef", -4), ""},
        {"length INT_MIN", CString("abcdef", INT_MIN), ""},
        {"null with length", CString(nullptr, 5), ""},
        {"long by length", CString(kLong, 20), std::string(kLong, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextOf(c.text), c.expected);
        EXPECT_EQ(c.text.IsEmpty(), c.expected.empty());
    }
}

TEST(StringTest, CopiesAndMovesOwnTheirText) {
    for (const char* source : {"", "S1", kFifteen, kSixteen, kLong}) {
        SCOPED_TRACE(source);
        CString original(source);
        CString copy(original);
        // Overwriting the original with a long text would change or free a buffer that the copy
        // still shared. The copy must keep its old text and show it at another address.
        original = "changed afterwards, and long enough for the heap";
        EXPECT_EQ(TextOf(copy), source);
        EXPECT_NE(copy.GetString(), original.GetString());

        CString moved(static_cast<CString&&>(copy));
        EXPECT_EQ(TextOf(moved), source);
        copy = "reused"; // a moved-from text stays usable
        EXPECT_EQ(TextOf(copy), "reused");

        CString target("old text that lives on the heap for a while");
        // The target owns heap memory of its own before the move, so the assignment has to part
        // with that block and take over the other text, whether it lies in the object or on the
        // heap.
        target = static_cast<CString&&>(moved);
        EXPECT_EQ(TextOf(target), source);
        // Assigns back into the object that was just moved from, which must accept a new text like
        // a fresh one.
        moved = target;
        EXPECT_EQ(TextOf(moved), source);
    }
}

TEST(StringTest, AssignsOverAnyOldText) {
    // The 25 pairs cover each change of storage: inside to inside, inside to heap, heap to inside
    // and heap to heap, as well as equal texts.
    const char* const texts[] = {"", "S1", kFifteen, kSixteen, kLong};
    for (const char* before : texts) {
        for (const char* after : texts) {
            SCOPED_TRACE(std::string(before) + " <- " + after);
            CString byCopy(before);
            byCopy = CString(after);
            EXPECT_EQ(TextOf(byCopy), after);
            CString byText(before);
            byText = after;
            EXPECT_EQ(TextOf(byText), after);
        }
    }
}

TEST(StringTest, AssignsItselfAndItsOwnSubstrings) {
    for (const char* source : {"S1.XY", kFifteen, kLong}) {
        SCOPED_TRACE(source);
        const std::string whole(source);

        CString self(source);
        const CString& alias = self;
        // Source and target are the same object here. An assignment that gave up its old text
        // before reading the new one would lose it.
        self = alias;
        EXPECT_EQ(TextOf(self), whole);
        // The same with a bare pointer, where comparing object addresses can't reveal that the
        // source lies in the target's own buffer.
        self = self.GetString();
        EXPECT_EQ(TextOf(self), whole);

        CString tail(source);
        // Source and target overlap, shifted by two characters: "S1.XY" must become ".XY". The
        // bytes have to be moved in a way that allows overlap, or the old block kept until they
        // are copied.
        tail = tail.GetString() + 2;
        EXPECT_EQ(TextOf(tail), whole.substr(2));

        CString mid(source);
        // For "S1.XY" this gives "1.X": three characters from index 1, put back over the text they
        // were taken from.
        mid = mid.Mid(1, 3);
        EXPECT_EQ(TextOf(mid), whole.substr(1, 3));

        CString left(source);
        left = left.Left(4);
        EXPECT_EQ(TextOf(left), whole.substr(0, 4));
    }
}

TEST(StringTest, EmptyClearsAndTheTextStaysUsable) {
    for (const char* source : {"", "S1", kLong}) {
        SCOPED_TRACE(source);
        CString text(source);
        text.Empty();
        EXPECT_TRUE(text.IsEmpty());
        EXPECT_EQ(TextOf(text), "");
        // Sixteen characters need the heap again, so a text that was emptied must be able to grow
        // anew.
        text = kSixteen;
        EXPECT_FALSE(text.IsEmpty());
        EXPECT_EQ(TextOf(text), kSixteen);
    }
}

// --- Comparing ---

TEST(StringTest, ComparesExactBytesCaseSensitively) {
    struct Case {
        const char* left;
        const char* right;
        int sign;
    };
    // Bytes compare as unsigned values. "\x80" sorts above "z" because 128 is greater than 122;
    // read as a signed char it would be -128 and sort below. When one text is the start of the
    // other, the shorter sorts first.
    const Case cases[] = {
        {"", "", 0},
        {"S1", "S1", 0},
        {kLong, kLong, 0},
        {"", "a", -1},
        {"a", "", 1},
        {"a", "b", -1},
        {"A", "a", -1}, // upper case sorts before lower case
        {"Z", "a", -1},
        {"S1", "s1", -1},
        {"S1", "S1 ", -1}, // nothing is trimmed
        {" S1", "S1", -1},
        {"ab", "a", 1},
        {"abc", "abd", -1},
        {"\x80", "z", 1}, // bytes from 0x80 up sort above ASCII
        {"\xff", "\x80", 1},
        {"a\xe9", "az", 1},
        {"\x7f", "\x80", -1},
        {kSixteen, kFifteen, 1},
        // Around the word that is compared at once.
        {"ABCDEFGH", "ABCDEFGI", -1},
        {"ABCDEFGH", "ABCDEFGHI", -1},
        {"ABCDEFGHb", "ABCDEFGHa", 1},
        {"ABCDEFG\xff", "ABCDEFGH", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.left + "' vs '" + c.right + "'");
        const CString left(c.left);
        EXPECT_EQ(Sign(left.Compare(c.right)), c.sign);
        EXPECT_EQ(Sign(left.Compare(CString(c.right))), c.sign);
        // Swapping the sides must turn the sign round. The std::map test depends on that, since a
        // map needs a consistent order.
        EXPECT_EQ(Sign(CString(c.right).Compare(left)), -c.sign);
        EXPECT_EQ(left == CString(c.right), c.sign == 0);
        // Equality with a plain C text is checked with the CString on either side, as those are
        // separate overloads from the one for two CStrings.
        EXPECT_EQ(left == c.right, c.sign == 0);
        EXPECT_EQ(c.right == left, c.sign == 0);
        EXPECT_EQ(left != CString(c.right), c.sign != 0);
        EXPECT_EQ(left != c.right, c.sign != 0);
        EXPECT_EQ(left < CString(c.right), c.sign < 0);
        EXPECT_EQ(left > CString(c.right), c.sign > 0);
        EXPECT_EQ(left <= CString(c.right), c.sign <= 0);
        EXPECT_EQ(left >= CString(c.right), c.sign >= 0);
    }
    // Null compares like an empty text: equal to an empty CString and less than "a".
    EXPECT_EQ(CString().Compare(static_cast<const char*>(nullptr)), 0);
    EXPECT_GT(CString("a").Compare(static_cast<const char*>(nullptr)), 0);
}

// Texts made in every way a block can be left: fresh, cut short after a longer text (whose
// bytes stay behind the new end), moved, and grown onto the heap and cut again. Each pair
// compares, and is equal or not, as the same bytes are.
TEST(StringTest, ComparesLikeTheBytesWhateverTheTextHeldBefore) {
    // A constant seed makes a run repeatable, so a failing pair can be met again.
    std::mt19937 random(5);
    // The alphabet holds the values where a comparison can go astray: 1 as the smallest byte that
    // isn't the terminator, two neighbouring letters, and 0x7f, 0x80 and 0xff around the sign bit.
    // A zero byte is left out, because the texts travel through c_str.
    const char alphabet[] = {'A', 'B', '\0' + 1, '\x7f', '\x80', '\xff'};
    // Gives a text of 0 up to and including "most" characters. With so few different bytes, common
    // beginnings are frequent.
    auto draw = [&](std::size_t most) {
        std::string text(random() % (most + 1), 'A');
        for (char& ch : text)
            ch = alphabet[random() % sizeof alphabet];
        return text;
    };
    // Builds the same text by one of four routes chosen at random. Length and bytes are equal
    // whichever is taken; what differs is the storage and what lies behind the terminating zero.
    auto make = [&](const std::string& text) {
        CString made;
        switch (random() % 4) {
        case 0:
            made = CString(text.c_str(), static_cast<int>(text.size()));
            break;
        case 1: // a longer text first, in the object
            // At most fifteen characters, so the leftovers stay in the object. The temporary
            // string lives until the end of the statement, long enough for the copy.
            made = draw(15).c_str();
            made = CString(text.c_str(), static_cast<int>(text.size()));
            break;
        case 2: // a longer text first, on the heap
            // Forty bytes of 0xff force a heap block and leave conspicuous bytes behind the
            // shorter text that follows. A comparison that read past the end would see them.
            made = std::string(40, '\xff').c_str();
            made = CString(text.c_str(), static_cast<int>(text.size()));
            break;
        default: {
            CString moved(text.c_str(), static_cast<int>(text.size()));
            made = std::move(moved);
        }
        }
        return made;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string left = draw(12);
        // Independent texts are seldom equal, so in about a third of the rounds the right one is a
        // beginning of the left. A cut at or beyond the left text's length gives the whole of it,
        // and thus an equal pair.
        const std::string right = random() % 3 == 0 ? left.substr(0, random() % 13) : draw(12);
        // std::string compares its bytes as unsigned char too, which makes it a fitting reference
        // for the order expected of CString.
        const int sign = left.compare(right) < 0 ? -1 : (left == right ? 0 : 1);
        ASSERT_EQ(Sign(make(left).Compare(make(right))), sign)
            << testing::PrintToString(left) << " vs " << testing::PrintToString(right);
        // Equality takes a way of its own, through whole words of the blocks.
        ASSERT_EQ(make(left) == make(right), left == right)
            << testing::PrintToString(left) << " vs " << testing::PrintToString(right);
    }
}

TEST(StringTest, OrdersAMapByExactText) {
    std::map<CString, int> byText;
    const char* const keys[] = {"b", "\x80", "a ", "B", "a", "ab", "A", kLong, ""};
    int number = 0;
    for (const char* key : keys)
        byText[CString(key)] = number++;
    // "a" was entered with 4. The assignment must find that entry and replace the number, so the
    // map still has nine entries afterwards.
    byText[CString("a")] = 100; // the same text names the same entry

    std::vector<std::string> order;
    for (const auto& entry : byText)
        order.push_back(TextOf(entry.first));
    // kLong begins with "a " and is longer, so it follows "a "; it comes before "ab" because a
    // blank, 0x20, is less than "b". "\x80" closes the list as the highest first byte.
    EXPECT_EQ(order, (std::vector<std::string>{"", "A", "B", "a", "a ", kLong, "ab", "b", "\x80"}));
    EXPECT_EQ(byText.size(), 9u);
    EXPECT_EQ(byText[CString("a")], 100);
    EXPECT_EQ(byText.count(CString("A")), 1u);
    EXPECT_EQ(byText.count(CString("ab ")), 0u);
    EXPECT_EQ(byText.count(CString("\x81")), 0u);
}

// --- Searching ---

TEST(StringTest, FindsACharacterFromAnyStart) {
    struct Case {
        const char* text;
        char ch;
        int start;
        int expected;
    };
    // The result counts from the start of the text, not from the start of the search: looking for
    // '.' in "a.b.c" from 2 gives 3. A start on a match finds that match, and a negative start
    // finds nothing instead of being raised to 0.
    const Case cases[] = {
        {"a.b.c", '.', 0, 1},        {"a.b.c", '.', 1, 1},   {"a.b.c", '.', 2, 3},
        {"a.b.c", '.', 4, -1},       {"a.b.c", 'a', 0, 0},   {"a.b.c", 'c', 4, 4},
        {"a.b.c", '.', 5, -1},                               // at the end
        {"a.b.c", '.', 6, -1},                               // past the end
        {"a.b.c", '.', INT_MAX, -1}, {"a.b.c", '.', -1, -1}, // negative
        {"a.b.c", '.', INT_MIN, -1}, {"a.b.c", 'x', 0, -1},  {"", 'a', 0, -1},
        {"abc\x80", '\x80', 0, 3},   {kLong, 'f', 0, 21},    {kLong, 'f', 22, 23},
        {kLong, 'f', 24, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.ch + " from " + std::to_string(c.start));
        EXPECT_EQ(CString(c.text).Find(c.ch, c.start), c.expected);
    }
    EXPECT_EQ(CString("a.b").Find('.'), 1);
}

TEST(StringTest, FindsATextFromAnyStart) {
    struct Case {
        const char* text;
        const char* sought;
        int start;
        int expected;
    };
    // An empty text is found at the start position itself as long as that is no greater than the
    // length: 8 works for the eight characters of "S1,S2,S3", 9 doesn't. "aab" in "aaab" needs a
    // fresh attempt at index 1 after failing at 0.
    const Case cases[] = {
        {"S1,S2,S3", ",", 0, 2},
        {"S1,S2,S3", ",", 3, 5},
        {"S1,S2,S3", ",", 6, -1},
        {"S1,S2,S3", "S3", 0, 6},
        {"S1,S2,S3", "S3", 6, 6},
        {"S1,S2,S3", "S3", 7, -1},
        {"S1,S2,S3", "S1,S2,S3", 0, 0},
        {"S1,S2,S3", "S1,S2,S3,", 0, -1}, // longer than the text
        {"S1,S2,S3", "3,", 0, -1},        // would run past the end
        {"S1,S2,S3", "s1", 0, -1},
        {"S1,S2,S3", "", 0, 0},
        {"S1,S2,S3", "", 8, 8},  // at the end
        {"S1,S2,S3", "", 9, -1}, // past the end
        {"S1,S2,S3", ",", INT_MAX, -1},
        {"S1,S2,S3", ",", -1, -1}, // negative
        {"S1,S2,S3", ",", INT_MIN, -1},
        {"", "", 0, 0},
        {"", "a", 0, -1},
        {"aaab", "aab", 0, 1},
        {kLong, "fifteen", 0, 21},
        {kLong, "fifteen", 22, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / '" + c.sought + "' from " + std::to_string(c.start));
        EXPECT_EQ(CString(c.text).Find(c.sought, c.start), c.expected);
    }
    EXPECT_EQ(CString("S1,S2").Find(","), 2);
    // Null is not treated as an empty text here: an empty one would be found at 0, null gives -1.
    EXPECT_EQ(CString("S1").Find(static_cast<const char*>(nullptr)), -1);
}

TEST(StringTest, ReverseFindsTheLastCharacter) {
    struct Case {
        const char* text;
        char ch;
        int expected;
    };
    // In kLong the last 'e' is also the last character, index 50, so the search has to begin at
    // the very end. "\x80.\x80" shows that high bytes match and that the later of two is taken.
    const Case cases[] = {
        {"a.b.c", '.', 3}, {".abc", '.', 0},         {"abc.", '.', 3}, {"abc", '.', -1},
        {"", '.', -1},     {"\x80.\x80", '\x80', 2}, {kLong, 'e', 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.ch);
        EXPECT_EQ(CString(c.text).ReverseFind(c.ch), c.expected);
    }
}

// --- Substrings ---

TEST(StringTest, MidAndLeftClampAnyOffsetAndLength) {
    struct Case {
        int first;
        int count;
        const char* expected;
    };
    // A negative start is raised to 0 without shortening the count, so Mid(-3, 2) gives "ab". The
    // count has to be held against what is left: from 1 there are 6 - 1 = 5 characters, so INT_MAX
    // becomes 5. Adding it to the start first would exceed an int.
    const Case cases[] = {
        {0, 6, "abcdef"},    {2, 2, "cd"},
        {0, 0, ""},          {5, 1, "f"},
        {6, 1, ""},                         // at the end
        {7, 1, ""},                         // past the end
        {2, 100, "cdef"},    {-3, 2, "ab"}, // a negative start counts from the first character
        {-1, 100, "abcdef"}, {2, -1, ""},
        {2, INT_MIN, ""},    {1, INT_MAX, "bcdef"}, // first + count would overflow
        {5, INT_MAX, "f"},   {INT_MAX, INT_MAX, ""},
        {INT_MAX, 1, ""},    {INT_MIN, INT_MAX, "abcdef"},
        {INT_MIN, 3, "abc"}, {INT_MIN, INT_MIN, ""},
    };
    const CString text("abcdef");
    for (const Case& c : cases) {
        SCOPED_TRACE("Mid(" + std::to_string(c.first) + ", " + std::to_string(c.count) + ")");
        EXPECT_EQ(TextOf(text.Mid(c.first, c.count)), c.expected);
    }

    struct OneCase {
        int value;
        const char* mid;
        const char* left;
    };
    // With one argument Mid runs to the end of the text. For values within the text Left and Mid
    // split it without overlap: 3 gives "abc" and "def". Below zero Mid gives the whole text and
    // Left nothing; past the end it is the other way round.
    const OneCase single[] = {
        {0, "abcdef", ""},  {3, "def", "abc"},       {6, "", "abcdef"},       {7, "", "abcdef"},
        {-2, "abcdef", ""}, {INT_MAX, "", "abcdef"}, {INT_MIN, "abcdef", ""}, {5, "f", "abcde"},
    };
    for (const OneCase& c : single) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(TextOf(text.Mid(c.value)), c.mid);
        EXPECT_EQ(TextOf(text.Left(c.value)), c.left);
    }

    const CString longText(kLong);
    // Twenty characters are too many for the object, so this substring needs a heap block of its
    // own.
    EXPECT_EQ(TextOf(longText.Mid(2, 20)), std::string(kLong).substr(2, 20));
    EXPECT_EQ(TextOf(longText.Mid(40, INT_MAX)), std::string(kLong).substr(40));
    EXPECT_EQ(TextOf(longText.Left(INT_MAX)), kLong);
    EXPECT_EQ(TextOf(CString().Mid(0, 1)), "");
    EXPECT_EQ(TextOf(CString().Left(1)), "");
}

// --- Trimming ---

TEST(StringTest, TrimRightRemovesTrailingWhiteSpaceOnly) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const std::string longBody(kLong);
    // Six ASCII characters count as white space. 0x85 and 0xA0 are a line break and a blank in
    // Latin-1, but here they are ordinary bytes, since a text may use another encoding where they
    // are part of a character. Trimming stops at the first other byte from the end.
    const Case cases[] = {
        {"blanks", "S1  ", "S1"},
        {"every kind", "S1 \t\n\r\v\f", "S1"},
        {"tab", "S1\t", "S1"},
        {"line feed", "S1\n", "S1"},
        {"carriage return", "S1\r", "S1"},
        {"vertical tab", "S1\v", "S1"},
        {"form feed", "S1\f", "S1"},
        {"inner and leading kept", "  S 1\t2 ", "  S 1\t2"},
        {"nothing to trim", "S1", "S1"},
        {"all blank", " \t\r\n\v\f ", ""},
        {"empty", "", ""},
        {"0x80 kept", "S1\x80", "S1\x80"},
        {"0x85 kept", "S1\x85", "S1\x85"},
        {"0xA0 kept", "S1\xa0", "S1\xa0"},
        {"0xFF kept", "S1\xff", "S1\xff"},
        {"high byte before blanks", "S1\xa0  ", "S1\xa0"},
        {"long", longBody + "   \t\t  ", longBody},
        {"long all blank", std::string(40, ' '), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString text(c.text.c_str());
        CString& result = text.TrimRight();
        // TrimRight changes the text in place and returns the object itself, so calls can be
        // chained.
        EXPECT_EQ(&result, &text);
        EXPECT_EQ(TextOf(text), c.expected);
        text += "x"; // the trimmed text grows again from its new end
        EXPECT_EQ(TextOf(text), c.expected + "x");
    }
}

// --- Formatting ---

TEST(StringTest, FormatsTextsOfAnyLength) {
    const std::string thousand(1200, 'q');
    struct Case {
        const char* name;
        // A plain function pointer, which a lambda converts to when it captures nothing. That is
        // why the long text is built again inside its lambda instead of using the local one.
        void (*format)(CString& text);
        std::string expected;
    };
    // The lowest int is written as -2147483647 - 1 because 2147483648 doesn't fit an int. The
    // cases of fifteen and sixteen characters lie on both sides of the change to the heap, with
    // the last two digits coming from the number.
    const Case cases[] = {
        {"number", [](CString& t) { t.Format("%d", 42); }, "42"},
        {"negative", [](CString& t) { t.Format("%d", -2147483647 - 1); }, "-2147483648"},
        {"empty", [](CString& t) { t.Format("%s", ""); }, ""},
        {"fifteen", [](CString& t) { t.Format("%s%d", "ABCDEFGHIJKLM", 42); }, "ABCDEFGHIJKLM42"},
        {"sixteen", [](CString& t) { t.Format("%s%d", "ABCDEFGHIJKLMN", 42); }, "ABCDEFGHIJKLMN42"},
        {"long", [](CString& t) { t.Format("%s|%s", kLong, kLong); },
         std::string(kLong) + "|" + kLong},
        {"over a thousand", [](CString& t) { t.Format("<%s>", std::string(1200, 'q').c_str()); },
         "<" + thousand + ">"},
        {"width", [](CString& t) { t.Format("%1500d", 7); }, std::string(1499, ' ') + "7"},
        {"percent", [](CString& t) { t.Format("100%%"); }, "100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Format replaces what was there. The old text is tried empty, inside the object and on
        // the heap, because its room may be reused for the output.
        for (const char* before : {"", "S1", kLong}) {
            CString text(before);
            c.format(text);
            EXPECT_EQ(TextOf(text), c.expected);
        }
    }
}

TEST(StringTest, FormatsItsOwnTextAsAnArgument) {
    const std::string thousand(1100, 'z');
    for (const std::string& source :
         {std::string("S1"), std::string(kFifteen), std::string(kLong), thousand}) {
        SCOPED_TRACE(source.size());
        CString text(source.c_str());
        // Both arguments point into the text that Format is about to replace, so the output must
        // be complete before the old bytes are overwritten or freed. The cast is needed because a
        // variadic call would not convert a CString to a character pointer by itself.
        text.Format("%s-%s", text.GetString(), static_cast<const char*>(text));
        EXPECT_EQ(TextOf(text), source + "-" + source);
        CString tail(source.c_str());
        // The argument starts one character into the text: "S1" becomes "[1]".
        tail.Format("[%s]", tail.GetString() + 1);
        EXPECT_EQ(TextOf(tail), "[" + source.substr(1) + "]");
    }
}

// --- Heap use ---

TEST(StringTest, CopyingASymbolTextOfFifteenCharactersTouchesNoHeap) {
    TESTALLOC_SKIP_LIBRARY_ALLOCATIONS();
    const CString fifteen(kFifteen);
    CString target("S2");

    // The count is taken after the two texts exist, and the inner block ends before it is read
    // again, so destroying the copies is covered as well.
    long before = testalloc::Count();
    {
        CString copy(fifteen);
        target = copy;
        CString moved(static_cast<CString&&>(copy));
        EXPECT_EQ(moved.GetLength(), 15);
    }
    // Read before TextOf runs, since the std::string it builds may use the heap itself.
    EXPECT_EQ(testalloc::Count() - before, 0);
    EXPECT_EQ(TextOf(target), kFifteen);

    // The counter sees the library's own allocations: one character more needs the heap.
    const CString sixteen(kSixteen);
    before = testalloc::Count();
    {
        CString copy(sixteen);
        EXPECT_EQ(copy.GetLength(), 16);
    }
    // At least one allocation is asked for, not an exact number. This half guards the first: a
    // counter that saw nothing would make the zero above meaningless.
    EXPECT_GE(testalloc::Count() - before, 1);
}

// --- Lengths a text cannot hold ---

// Whether `operation` raised the memory exception, which it then ends; any other exception
// fails the test.
template <class Operation> bool RaisesMemoryException(Operation operation) {
    // The library raises the exception as a pointer, so it is caught as one. An operation that
    // ends normally gives false, and an exception of another type leaves the function.
    try {
        operation();
    } catch (CMemoryException* exception) {
        // Leaving the handler doesn't destroy an object that was thrown by pointer; Delete does.
        exception->Delete();
        return true;
    }
    return false;
}

// 2147483646 characters and the terminating zero make 2147483647 bytes, which is just INT_MAX.
const std::uint64_t kMost = INT_MAX - 1; // the most characters a text holds
// 2147483648 is one more than INT_MAX, so a length forced into an int would turn negative.
const std::uint64_t kTwoGiB = std::uint64_t(1) << 31;
// 4294967297 cut to 32 bits is 1. A length handled in 32 bits would pass for that of a
// one-character text and seem to fit.
const std::uint64_t kFourGiBAndOne = (std::uint64_t(1) << 32) + 1;

TEST(StringTest, FormatRaisesForAnOutputItCannotHold) {
#if defined(__GLIBC__)
    // The widths are past INT_MAX on purpose; glibc refuses them as it reads the format,
    // before writing anything.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-overflow"
#endif
    struct Case {
        const char* name;
        void (*format)(CString& text);
    };
    const Case cases[] = {
        {"width of 2 GiB", [](CString& t) { t.Format("%2147483648d", 7); }},
        {"width of 4 GiB + 1", [](CString& t) { t.Format("%4294967297d", 7); }},
        {"precision of 2 GiB", [](CString& t) { t.Format("%s%.2147483648d", "S1", 7); }},
    };
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    for (const Case& c : cases) {
        for (const char* before : {"", "S1", kLong}) {
            SCOPED_TRACE(std::string(c.name) + " over '" + before + "'");
            CString text(before);
            EXPECT_TRUE(RaisesMemoryException([&] { c.format(text); }));
            // A failed Format must leave the old text as it was, whether empty, inside the object
            // or on the heap.
            EXPECT_EQ(TextOf(text), before);
        }
    }
#else
    GTEST_SKIP() << "another C library may write a width of gigabytes out before it fails";
#endif
}

#if defined(__linux__)
// A read-only text of as many 'a's as asked that costs a mebibyte of memory however long it
// is: one mebibyte of a memory file, mapped over and over into one reservation. The last
// mapping is a private copy whose final byte is the terminating zero; the text of n
// characters is the n before it.
class CRepeatedText {
public:
    // A failure on the way leaves the object without a mapping instead of raising anything, so
    // Mapped has to be asked before OfLength is used.
    explicit CRepeatedText(std::uint64_t longest) {
        // Keeps the rounding below within size_t. Where that has 32 bits, 4 GiB + 1 can't be
        // expressed and the object stays unmapped.
        if (longest >= SIZE_MAX - kChunk)
            return;
        // Adding a whole chunk before dividing leaves at least one byte beyond the longest text,
        // which the terminating zero needs, even if the length is an exact multiple. For 4 GiB + 1
        // this gives 4097 chunks.
        const std::size_t size = (static_cast<std::size_t>(longest) + kChunk) / kChunk * kChunk;
        const int file = memfd_create("repeated-text", MFD_CLOEXEC);
        if (file < 0)
            return;
        // The file needs its full size before it is touched through a mapping: access to pages
        // beyond the end of a file raises SIGBUS.
        if (ftruncate(file, kChunk) == 0 && Fill(file))
            m_pBase = MapOver(file, size);
        // Mappings keep the memory file alive, so the descriptor can be closed whether or not they
        // were made.
        close(file);
        if (m_pBase) {
            m_nSize = size;
            m_nLongest = longest;
        }
    }
    // One call removes the whole range, however many mappings were laid into it.
    ~CRepeatedText() {
        if (m_pBase)
            munmap(m_pBase, m_nSize);
    }
    // A copy would unmap the same range a second time, by when it may belong to something else.
    CRepeatedText(const CRepeatedText&) = delete;
    CRepeatedText& operator=(const CRepeatedText&) = delete;

    bool Mapped() const { return m_pBase != nullptr; }
    std::uint64_t Longest() const { return m_nLongest; }
    // Counts back from the terminating zero in the last byte, so texts of different lengths share
    // one mapping: length 1 starts one byte before it, length 0 is the zero itself. The length
    // must not exceed Longest, or the pointer may fall before the mapping.
    const char* OfLength(std::uint64_t length) const {
        return m_pBase + (m_nSize - 1 - static_cast<std::size_t>(length));
    }

private:
    // A whole number of pages anywhere, and few enough mappings for the kernel's limit on
    // them (65,530 by default) at 4 GiB.
    static const std::size_t kChunk = std::size_t(1) << 20;

    static bool Fill(int file) {
        // MAP_SHARED lets the written bytes reach the file, where the later mappings find them. In
        // a private mapping they would be gone with the munmap.
        void* chunk = mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
        if (chunk == MAP_FAILED)
            return false;
        std::memset(chunk, 'a', kChunk);
        munmap(chunk, kChunk);
        return true;
    }

    static char* MapOver(int file, std::size_t size) {
        // Reserves one unbroken address range that can't be accessed yet and costs no memory.
        // MAP_FIXED replaces whatever lies at its address, so the pieces may be placed only inside
        // a range that this function already holds.
        void* reserved =
            mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (reserved == MAP_FAILED)
            return nullptr;
        char* base = static_cast<char*>(reserved);
        for (std::size_t at = 0; at < size; at += kChunk) {
            // The last piece has to be private because the pieces show the same file: a zero
            // written through a shared one would appear at the end of each mebibyte and cut the
            // text there.
            const bool last = at + kChunk == size;
            if (mmap(base + at, kChunk, last ? PROT_READ | PROT_WRITE : PROT_READ,
                     MAP_FIXED | (last ? MAP_PRIVATE : MAP_SHARED), file, 0) == MAP_FAILED) {
                // Covers the pieces already placed as well as the rest of the reservation, so a
                // failure halfway leaves nothing behind.
                munmap(base, size);
                return nullptr;
            }
        }
        base[size - 1] = '\0';
        // The zero is in place, so the last piece becomes read-only like the others, and a stray
        // write to the text ends in a fault.
        mprotect(base + size - kChunk, kChunk, PROT_READ);
        return base;
    }

    char* m_pBase = nullptr;
    std::size_t m_nSize = 0;
    std::uint64_t m_nLongest = 0;
};
#endif

// Texts of gigabytes, mapped once for the suite.
class StringHugeTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The reason for skipping is set first and replaced where a more exact one applies. It is
        // shown only if no text was mapped.
        s_pWhyNot = "texts of gigabytes are only mapped cheaply on Linux";
#if defined(__linux__)
#if defined(RUNNING_ON_VALGRIND)
        if (RUNNING_ON_VALGRIND) {
            s_pWhyNot = "valgrind reads a gigabyte in about five seconds";
            return;
        }
#endif
        if (sizeof(void*) < 8) {
            // No object may be larger than PTRDIFF_MAX bytes, and compilers count on it (a
            // 32-bit strlen is taken to stay below INT_MAX): no text here could exist there.
            s_pWhyNot = "no object of a 32-bit build reaches 2 GiB";
            return;
        }
        s_pText = new CRepeatedText(kFourGiBAndOne);
        if (!s_pText->Mapped()) {
            // A null s_pText is how the rest of the class recognises that there are no texts, so
            // an unmapped object is not kept.
            delete s_pText;
            s_pText = nullptr;
            s_pWhyNot = "the address space has no room for a text of gigabytes";
        }
#endif
    }
    static void TearDownTestSuite() {
#if defined(__linux__)
        delete s_pText;
        s_pText = nullptr;
#endif
    }
    // Skipping in SetUp keeps the test body from running, so the tests need no check of their own
    // for the platform.
    void SetUp() override {
        if (!Texts())
            GTEST_SKIP() << s_pWhyNot;
    }

    static bool Texts() {
#if defined(__linux__)
        return s_pText != nullptr;
#else
        return false;
#endif
    }
    // A text of `length` 'a's, up to 4 GiB + 1.
    static const char* Text(std::uint64_t length) {
#if defined(__linux__)
        if (s_pText && length <= s_pText->Longest())
            return s_pText->OfLength(length);
#else
        static_cast<void>(length);
#endif
        return nullptr;
    }

private:
#if defined(__linux__)
    static CRepeatedText* s_pText;
#endif
    static const char* s_pWhyNot;
};

#if defined(__linux__)
CRepeatedText* StringHugeTextTest::s_pText = nullptr;
#endif
const char* StringHugeTextTest::s_pWhyNot = "";

TEST_F(StringHugeTextTest, RaisesForATextItCannotHold) {
    struct Case {
        const char* name;
        std::uint64_t length;
        // What the target holds before the operation and must still hold after the exception. The
        // cases that make a new CString leave the target alone.
        const char* before;
        void (*operation)(CString& target, const char* text);
    };
    // The last two cases join texts that fit by themselves: 1 + 2147483646 is INT_MAX, one more
    // than a text holds, and 16 + 2147483646 is 2147483662, which an int can't express. The sum
    // must therefore be checked before it is formed as an int.
    const Case cases[] = {
        {"made, one past the most", kMost + 1, "",
         [](CString&, const char* t) { CString made(t); }},
        {"made by length, one past the most", kMost + 1, "",
         [](CString&, const char* t) { CString made(t, INT_MAX); }},
        {"made, 2 GiB", kTwoGiB, "", [](CString&, const char* t) { CString made(t); }},
        {"made, 4 GiB + 1", kFourGiBAndOne, "", [](CString&, const char* t) { CString made(t); }},
        {"assigned, 2 GiB", kTwoGiB, kLong, [](CString& target, const char* t) { target = t; }},
        {"assigned, 4 GiB + 1", kFourGiBAndOne, "S1",
         [](CString& target, const char* t) { target = t; }},
        {"appended to empty, one past the most", kMost + 1, "",
         [](CString& target, const char* t) { target += t; }},
        {"appended, 2 GiB", kTwoGiB, "S1", [](CString& target, const char* t) { target += t; }},
        {"appended, 4 GiB + 1", kFourGiBAndOne, kLong,
         [](CString& target, const char* t) { target += t; }},
        // Each text alone fits; joined, one passes the most and the other even INT_MAX.
        {"the most appended to one character", kMost, "x",
         [](CString& target, const char* t) { target += t; }},
        {"the most appended to a heap text", kMost, kSixteen,
         [](CString& target, const char* t) { target += t; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* text = Text(c.length);
        ASSERT_NE(text, nullptr);
        CString target(c.before);
        // The operation runs inside the lambda, so the target outlives the exception and can be
        // looked at afterwards.
        EXPECT_TRUE(RaisesMemoryException([&] { c.operation(target, text); }));
        EXPECT_EQ(TextOf(target), c.before);
    }
}

TEST_F(StringHugeTextTest, ComparesAndSearchesATextOfAnyLength) {
    for (std::uint64_t length : {kMost, kMost + 1, kTwoGiB, kFourGiBAndOne}) {
        SCOPED_TRACE(length);
        const char* text = Text(length);
        ASSERT_NE(text, nullptr);
        // "a" is the beginning of the long text and therefore less. With 4294967297 cut to 32 bits
        // the long text would count as one character, making "a" equal and "aa" greater, so these
        // two lines catch a shortened length. "b" is decided by the first byte.
        EXPECT_LT(CString("a").Compare(text), 0);
        EXPECT_LT(CString("aa").Compare(text), 0);
        EXPECT_GT(CString("b").Compare(text), 0);
        // The sought text is longer than the one searched and can't be in it. A length cut to 1
        // would find it at index 0.
        EXPECT_EQ(CString("aa").Find(text), -1);
    }
}

} // namespace
