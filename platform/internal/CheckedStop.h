// ZiCheckedStop: how the checked build's checks end the process on a host's contract
// violation: one line on stderr that names the library and the mistake, then abort(), where
// the host's debugger or death test sees it. Internal to the library: not installed.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#if defined(__GNUC__)
#define ZI_CHECKED_STOP_FORMAT __attribute__((format(printf, 1, 2)))
#else
#define ZI_CHECKED_STOP_FORMAT
#endif

[[noreturn]] ZI_CHECKED_STOP_FORMAT inline void ZiCheckedStop(const char* format, ...) noexcept {
    std::fputs("ziDadazAru2: ", stderr);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputs("\n", stderr);
    std::fflush(stderr);
    std::abort();
}
