// CString, the text type of the library's interface: every operation takes any position or
// length, keeps its text zero-terminated, and copies symbol texts without the heap.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/String.h"
#include "tests/AllocationHooks.h"

namespace {

// The text as the interface shows it; also checks that the length and the terminating zero
// agree, which every operation must keep.
std::string TextOf(const CString& text) {
    EXPECT_EQ(std::strlen(text.GetString()), static_cast<std::size_t>(text.GetLength()))
        << "length and terminating zero disagree";
    return std::string(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

int Sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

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
        original = "changed afterwards, and long enough for the heap";
        EXPECT_EQ(TextOf(copy), source);
        EXPECT_NE(copy.GetString(), original.GetString());

        CString moved(static_cast<CString&&>(copy));
        EXPECT_EQ(TextOf(moved), source);
        copy = "reused"; // a moved-from text stays usable
        EXPECT_EQ(TextOf(copy), "reused");

        CString target("old text that lives on the heap for a while");
        target = static_cast<CString&&>(moved);
        EXPECT_EQ(TextOf(target), source);
        moved = target;
        EXPECT_EQ(TextOf(moved), source);
    }
}

TEST(StringTest, AssignsOverAnyOldText) {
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
        self = alias;
        EXPECT_EQ(TextOf(self), whole);
        self = self.GetString();
        EXPECT_EQ(TextOf(self), whole);

        CString tail(source);
        tail = tail.GetString() + 2;
        EXPECT_EQ(TextOf(tail), whole.substr(2));

        CString mid(source);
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
    const Case cases[] = {
        {"", "", 0},          {"S1", "S1", 0},
        {kLong, kLong, 0},    {"", "a", -1},
        {"a", "", 1},         {"a", "b", -1},
        {"A", "a", -1}, // upper case sorts before lower case
        {"Z", "a", -1},       {"S1", "s1", -1},
        {"S1", "S1 ", -1}, // nothing is trimmed
        {" S1", "S1", -1},    {"ab", "a", 1},
        {"abc", "abd", -1},   {"\x80", "z", 1}, // bytes from 0x80 up sort above ASCII
        {"\xff", "\x80", 1},  {"a\xe9", "az", 1},
        {"\x7f", "\x80", -1}, {kSixteen, kFifteen, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.left + "' vs '" + c.right + "'");
        const CString left(c.left);
        EXPECT_EQ(Sign(left.Compare(c.right)), c.sign);
        EXPECT_EQ(Sign(left.Compare(CString(c.right))), c.sign);
        EXPECT_EQ(Sign(CString(c.right).Compare(left)), -c.sign);
        EXPECT_EQ(left == CString(c.right), c.sign == 0);
        EXPECT_EQ(left == c.right, c.sign == 0);
        EXPECT_EQ(c.right == left, c.sign == 0);
        EXPECT_EQ(left != CString(c.right), c.sign != 0);
        EXPECT_EQ(left != c.right, c.sign != 0);
        EXPECT_EQ(left < CString(c.right), c.sign < 0);
        EXPECT_EQ(left > CString(c.right), c.sign > 0);
        EXPECT_EQ(left <= CString(c.right), c.sign <= 0);
        EXPECT_EQ(left >= CString(c.right), c.sign >= 0);
    }
    EXPECT_EQ(CString().Compare(static_cast<const char*>(nullptr)), 0);
    EXPECT_GT(CString("a").Compare(static_cast<const char*>(nullptr)), 0);
}

TEST(StringTest, OrdersAMapByExactText) {
    std::map<CString, int> byText;
    const char* const keys[] = {"b", "\x80", "a ", "B", "a", "ab", "A", kLong, ""};
    int number = 0;
    for (const char* key : keys)
        byText[CString(key)] = number++;
    byText[CString("a")] = 100; // the same text names the same entry

    std::vector<std::string> order;
    for (const auto& entry : byText)
        order.push_back(TextOf(entry.first));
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
    EXPECT_EQ(CString("S1").Find(static_cast<const char*>(nullptr)), -1);
}

TEST(StringTest, ReverseFindsTheLastCharacter) {
    struct Case {
        const char* text;
        char ch;
        int expected;
    };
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
        void (*format)(CString& text);
        std::string expected;
    };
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
        text.Format("%s-%s", text.GetString(), static_cast<const char*>(text));
        EXPECT_EQ(TextOf(text), source + "-" + source);
        CString tail(source.c_str());
        tail.Format("[%s]", tail.GetString() + 1);
        EXPECT_EQ(TextOf(tail), "[" + source.substr(1) + "]");
    }
}

// --- Heap use ---

TEST(StringTest, CopyingASymbolTextOfFifteenCharactersTouchesNoHeap) {
    TESTALLOC_SKIP_LIBRARY_ALLOCATIONS();
    const CString fifteen(kFifteen);
    CString target("S2");

    long before = testalloc::Count();
    {
        CString copy(fifteen);
        target = copy;
        CString moved(static_cast<CString&&>(copy));
        EXPECT_EQ(moved.GetLength(), 15);
    }
    EXPECT_EQ(testalloc::Count() - before, 0);
    EXPECT_EQ(TextOf(target), kFifteen);

    // The counter sees the library's own allocations: one character more needs the heap.
    const CString sixteen(kSixteen);
    before = testalloc::Count();
    {
        CString copy(sixteen);
        EXPECT_EQ(copy.GetLength(), 16);
    }
    EXPECT_GE(testalloc::Count() - before, 1);
}

} // namespace
