// FieldTextEquals, which the store and Search use to compare a host's text with an attribute
// field in place: it must answer as the stock key's own reading does, the field up to its
// zero or its width, trimmed at the right, compared whole.
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/String.h"
#include "pool/internal/FieldText.h"

namespace {

constexpr int kWidth = 8;

// What the stock key gives as the field's text.
CString FieldAsRead(const char (&field)[kWidth]) {
    CString text(field, static_cast<int>(strnlen(field, kWidth)));
    text.TrimRight();
    return text;
}

bool Reference(const char (&field)[kWidth], const CString& text) {
    return FieldAsRead(field).Compare(text) == 0 &&
           FieldAsRead(field).GetLength() == text.GetLength();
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
        EXPECT_EQ(Reference(field, text), c.equal) << c.name << " (reference)";
    }
}

// Fields and texts over a small alphabet of letters, blanks and zeros, so that every way of
// nearly matching comes up often.
TEST(FieldTextTest, AgreesWithReadingTheFieldOnRandomTexts) {
    const char alphabet[] = {'A', 'B', ' ', '\t', '\0'};
    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> letter(0, 4), size(0, kWidth + 1);
    for (int round = 0; round < 20000; ++round) {
        char field[kWidth];
        for (char& ch : field)
            ch = alphabet[letter(random)];
        std::string text;
        const int length = size(random);
        // Half the texts start as the field's own, to reach the matches.
        if (round % 2 == 0)
            text.assign(field, static_cast<std::size_t>(std::min(length, kWidth)));
        else
            for (int i = 0; i < length; ++i)
                text += alphabet[letter(random)];
        const CString host(text.data(), static_cast<int>(text.size()));
        ASSERT_EQ(FieldTextEquals(field, kWidth, host), Reference(field, host))
            << "field \"" << std::string(field, kWidth) << "\" text \"" << text << "\"";
    }
}

} // namespace
