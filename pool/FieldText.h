// Comparing a text field of a stock key's attribute record with a host's text in place, read
// no further than the field's width and trimmed at the right as the stock key trims it,
// without building a string (which would allocate for a long text and cost every entry of a
// walk a copy).
#pragma once

#include <cstring>

#include "platform/String.h"
#include "service/ServiceTypes.h"
#include "stockkey/MissingValues.h"

inline bool FieldTextEquals(const char* field, int width, const CString& text) {
    int length = 0;
    while (length < width && field[length] != '\0')
        ++length;
    while (length > 0) {
        const char last = field[length - 1];
        if (last != ' ' && last != '\t' && last != '\n' && last != '\r' && last != '\v' &&
            last != '\f')
            break;
        --length;
    }
    return text.GetLength() == length &&
           (length == 0 ||
            std::memcmp(field, text.GetString(), static_cast<std::size_t>(length)) == 0);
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
