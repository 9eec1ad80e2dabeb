// Comparing a text field of a stock key's attribute record with a host's text in place, read
// no further than the field's width and trimmed at the right as the stock key trims it,
// without building a string (which would allocate for a long text and cost every entry of a
// walk a copy).
#pragma once

#include <cstring>

#include "platform/String.h"
#include "service/ServiceTypes.h"
#include "stockkey/MissingValues.h"

inline bool IsTrimmedBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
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
    if (length > 0 && std::memcmp(field, chars, static_cast<std::size_t>(length)) != 0)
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
