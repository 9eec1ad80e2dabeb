// Show: a getter's result as a line of a table of cases shows it, so that a failed row
// names what it got: numbers as they are, doubles to one place, texts quoted.
#pragma once

#include <cstdio>
#include <string>

#include "platform/String.h"
#include "platform/WinTypes.h"

inline std::string Show(LONG value) {
    return std::to_string(value);
}
inline std::string Show(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}
inline std::string Show(bool value) {
    return value ? "true" : "false";
}
inline std::string Show(const CString& text) {
    return "'" + std::string(text.GetString()) + "'";
}
