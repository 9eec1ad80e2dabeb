// The library's text rules written plainly over std::string, for the soak's reference model
// and the fuzz targets to compare the library with: splitting a symbol list at its commas,
// removing trailing white space, and reading a fixed-width field up to its first zero byte.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace plaintext {

// The pieces between the commas, empty ones included; none for an empty text.
inline std::vector<std::string> Tokens(const std::string& list) {
    std::vector<std::string> tokens;
    if (list.empty())
        return tokens;
    std::size_t start = 0;
    for (std::size_t comma = list.find(','); comma != std::string::npos;
         comma = list.find(',', start)) {
        tokens.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    tokens.push_back(list.substr(start));
    return tokens;
}

// Blanks, tabs, line ends, vertical tabs and form feeds removed from the end.
inline std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() != '\0' && std::strchr(" \t\n\r\v\f", text.back()))
        text.pop_back();
    return text;
}

// A field of `width` bytes, up to its first zero byte or whole.
inline std::string WithinWidth(const char* field, std::size_t width) {
    const void* end = std::memchr(field, '\0', width);
    return std::string(field, end ? static_cast<std::size_t>(static_cast<const char*>(end) - field)
                                  : width);
}

} // namespace plaintext
