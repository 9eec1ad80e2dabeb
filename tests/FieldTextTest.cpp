// FieldTextEquals, which the store and Search use to compare a host's text with an attribute
// field in place: it must answer as the stock key's own reading does, the field up to its
// zero or its width, trimmed at the right, compared whole.
#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/String.h"
#include "pool/internal/FieldText.h"

namespace {

constexpr int kWidth = 8;

// What the stock key gives as the field's text.
CString FieldAsRead(const char* field, int width) {
    CString text(field, static_cast<int>(strnlen(field, static_cast<std::size_t>(width))));
    text.TrimRight();
    return text;
}

bool Reference(const char* field, int width, const CString& text) {
    return FieldAsRead(field, width).Compare(text) == 0 &&
           FieldAsRead(field, width).GetLength() == text.GetLength();
}

struct Case {
    const char* name;
    std::string field; // up to kWidth bytes; the rest of the field is zero
    std::string text;
    bool equal;
};

TEST(FieldTextTest, NamedCases) {
    const Case cases[] = {
        {"same", "AB", "AB", true},
        {"longer text", "AB", "ABC", false},
        {"shorter text", "ABC", "AB", false},
        {"field's trailing blanks trimmed", "AB \t", "AB", true},
        {"text's trailing blank kept", "AB ", "AB ", false},
        {"leading blank kept", " AB", " AB", true},
        {"field's whole width, no zero", "ABCDEFGH", "ABCDEFGH", true},
        {"text wider than the field", "ABCDEFGH", "ABCDEFGHI", false},
        {"bytes after the field's zero ignored", std::string("AB\0XY", 5), "AB", true},
        {"text holding a zero", std::string("AB\0XY", 5), std::string("AB\0X", 4), false},
        {"empty field, empty text", "", "", true},
        {"blank field, empty text", "   ", "", true},
        {"empty text, field with text", "A", "", false},
    };
    for (const Case& c : cases) {
        char field[kWidth] = {};
        std::memcpy(field, c.field.data(), c.field.size());
        const CString text(c.text.data(), static_cast<int>(c.text.size()));
        EXPECT_EQ(FieldTextEquals(field, kWidth, text), c.equal) << c.name;
        EXPECT_EQ(Reference(field, kWidth, text), c.equal) << c.name << " (reference)";
    }
}

// Fields and texts over a small alphabet of letters, blanks and zeros, so that every way of
// nearly matching comes up often; in fields of a word and of three, so that texts of every
// length the compare treats apart (a few bytes, a word, two, more) come up.
TEST(FieldTextTest, AgreesWithReadingTheFieldOnRandomTexts) {
    const char alphabet[] = {'A', 'B', ' ', '\t', '\0'};
    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> letter(0, 4);
    for (const int width : {kWidth, 3 * kWidth}) {
        std::uniform_int_distribution<int> size(0, width + 1);
        for (int round = 0; round < 20000; ++round) {
            std::vector<char> field(static_cast<std::size_t>(width));
            for (char& ch : field)
                ch = alphabet[letter(random)];
            std::string text;
            const int length = size(random);
            // Half the texts start as the field's own, to reach the matches.
            if (round % 2 == 0)
                text.assign(field.data(), static_cast<std::size_t>(std::min(length, width)));
            else
                for (int i = 0; i < length; ++i)
                    text += alphabet[letter(random)];
            const CString host(text.data(), static_cast<int>(text.size()));
            ASSERT_EQ(FieldTextEquals(field.data(), width, host),
                      Reference(field.data(), width, host))
                << "width " << width << " field \"" << std::string(field.data(), field.size())
                << "\" text \"" << text << "\"";
        }
    }
}

// SameChars reads its bytes in overlapping words: a difference at any place of any count
// must show, and one just past the count must not.
TEST(FieldTextTest, SameCharsSeesADifferenceAtEveryPlace) {
    for (std::size_t count = 0; count <= 20; ++count) {
        const std::string a(count + 1, 'x');
        for (std::size_t at = 0; at <= count; ++at) {
            std::string b = a;
            b[at] = 'y';
            EXPECT_EQ(SameChars(a.data(), b.data(), count), at == count)
                << "count " << count << ", differing at " << at;
        }
    }
}

// Two blocks of exactly `count` bytes each, so that under AddressSanitizer a read past the
// count of either side fails; the bytes differ from memcmp's view in sign too (0x80 and up).
TEST(FieldTextTest, SameCharsAnswersAsMemcmpReadingNoFurther) {
    std::mt19937 random(20261226);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t count = 0; count <= 40; ++count) {
        std::unique_ptr<char[]> a(new char[count]);
        std::unique_ptr<char[]> b(new char[count]);
        for (std::size_t at = 0; at < count; ++at)
            a[at] = static_cast<char>(byte(random));
        for (std::size_t at = 0; at <= count; ++at) {
            std::memcpy(b.get(), a.get(), count);
            if (at < count)
                b[at] = static_cast<char>(a[at] ^ (at % 2 == 0 ? 0x80 : 0x01));
            const bool same = count == 0 || std::memcmp(a.get(), b.get(), count) == 0;
            EXPECT_EQ(SameChars(a.get(), b.get(), count), same)
                << "count " << count << ", differing at " << at;
            EXPECT_EQ(SameChars(b.get(), a.get(), count), same)
                << "count " << count << ", differing at " << at << " (sides swapped)";
        }
    }
}

} // namespace
