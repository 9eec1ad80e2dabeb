// CThreadLabel: a thread as the host's own tools show it, for the checked build's messages:
// its OS id (what gettid gives on Linux, GetCurrentThreadId on Windows, and a debugger lists)
// and its name where one is set (pthread_setname_np, SetThreadDescription). It owns nothing
// and changes nothing. Internal to the library: not installed.
#pragma once

#include <string>

class CThreadLabel {
public:
    // The calling thread's OS id, asked of the OS once per thread.
    static unsigned long CurrentId() noexcept;
    // The thread of OS id `id`, which must still be running, as a message names it:
    // `12345 "feed"`, or `12345` where it has no name to be found.
    static std::string Describe(unsigned long id);
};
