// Comparing a text field of a stock key's attribute record with a host's text in place, read
// no further than the field's width and trimmed at the right as the stock key trims it,
// without building a string (which would allocate for a long text and cost every entry of a
// walk a copy).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/String.h"
#include "service/ServiceTypes.h"
#include "stockkey/MissingValues.h"

// Whether the words of `a` and `b` that start `at` bytes in are the same.
template <class Word> bool SameWordsAt(const char* a, const char* b, std::size_t at) {
    Word mine;
    Word theirs;
    std::memcpy(&mine, a + at, sizeof mine);
    std::memcpy(&theirs, b + at, sizeof theirs);
    return mine == theirs;
}

inline bool IsTrimmedBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// Whether the first `count` bytes of `a` and `b` are the same, reading none past them. Up to
// two words take two overlapping loads a side and no call: a walk compares the host's text
// with every entry, and most texts are that short.
inline bool SameChars(const char* a, const char* b, std::size_t count) {
    if (count > 2 * sizeof(std::uint64_t))
        return std::memcmp(a, b, count) == 0;
    if (count >= sizeof(std::uint64_t))
        return SameWordsAt<std::uint64_t>(a, b, 0) &&
               SameWordsAt<std::uint64_t>(a, b, count - sizeof(std::uint64_t));
    if (count >= sizeof(std::uint32_t))
        return SameWordsAt<std::uint32_t>(a, b, 0) &&
               SameWordsAt<std::uint32_t>(a, b, count - sizeof(std::uint32_t));
    // One to three bytes: the first, the middle and the last cover them all.
    return count == 0 ||
           (a[0] == b[0] && a[count / 2] == b[count / 2] && a[count - 1] == b[count - 1]);
}

// The host's text is compared first, so that a walk leaves most entries at their first byte.
// A match must then be the field's whole trimmed text: what follows in the field is blanks up
// to its end or its zero, and the text neither ends in a blank nor holds a zero, as no trimmed
// field can.
inline bool FieldTextEquals(const char* field, int width, const CString& text) {
    const int length = text.GetLength();
    if (length > width)
        return false;
    const char* chars = text.GetString();
    if (!SameChars(field, chars, static_cast<std::size_t>(length)))
        return false;
    for (int i = length; i < width && field[i] != '\0'; ++i) {
        if (!IsTrimmedBlank(field[i]))
            return false;
    }
    return length == 0 || (!IsTrimmedBlank(chars[length - 1]) &&
                           std::memchr(chars, '\0', static_cast<std::size_t>(length)) == nullptr);
}

// Whether a text field of an attribute record, as the stock key's GetAttrFieldString gives it,
// equals `text`; without a record, whether `text` is the undefined text.
template <std::size_t Width>
bool AttrFieldEquals(const VUZorodir::StockAttr* attr,
                     const char (VUZorodir::StockAttr::*field)[Width], const CString& text) {
    if (!attr)
        return text.Compare(ziDadazAru2::kUndefinedText) == 0;
    return FieldTextEquals(attr->*field, static_cast<int>(Width), text);
}
