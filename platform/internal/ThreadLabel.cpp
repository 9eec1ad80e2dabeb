/*
 * Turns an OS thread id into text for the checked build's messages. CurrentId gets the id through
 * AskId; Describe passes one to NameOf, which asks the system by handle on Windows and reads /proc
 * elsewhere. A failed name lookup gives an empty string, so the label is then the number alone.
 */
#include "platform/internal/ThreadLabel.h"

#if defined(ZIDADAZARU2_CHECKED)

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

#if defined(_WIN32)

unsigned long AskId() noexcept {
    return GetCurrentThreadId();
}

// GetThreadDescription is new in Windows 10: looked up, so that the library still loads
// where it is missing.
std::string NameOf(unsigned long id) {
    using Describe = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const auto describe = reinterpret_cast<Describe>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    // Without GetThreadDescription the handle stays null as well, so the one test below covers
    // both failures.
    HANDLE thread = describe ? OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, id) : nullptr;
    if (!thread)
        return std::string();
    std::string name;
    PWSTR wide = nullptr;
    if (SUCCEEDED(describe(thread, &wide)) && wide) {
        char narrow[256] = {};
        // The -1 counts the terminator in, so a name over 254 UTF-8 bytes gives 0 and is left out,
        // not cut.
        if (WideCharToMultiByte(CP_UTF8, 0, wide, -1, narrow, sizeof narrow - 1, nullptr, nullptr) >
            0)
            name = narrow;
        // The system allocated this text for the caller to free.
        LocalFree(wide);
    }
    CloseHandle(thread);
    return name;
}

#else

unsigned long AskId() noexcept {
    return static_cast<unsigned long>(syscall(SYS_gettid));
}

// The name that pthread_setname_np or prctl gave, else the program's, as ps and gdb show it.
std::string NameOf(unsigned long id) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%lu/comm", id);
    std::FILE* file = std::fopen(path, "r");
    if (!file)
        return std::string();
    char name[64] = {};
    if (!std::fgets(name, sizeof name, file))
        name[0] = '\0';
    std::fclose(file);
    // The kernel ends comm with a newline, which would split the message's line.
    name[std::strcspn(name, "\n")] = '\0';
    return name;
}

#endif

} // namespace

unsigned long CThreadLabel::CurrentId() noexcept {
    thread_local const unsigned long t_id = AskId();
    return t_id;
}

std::string CThreadLabel::Describe(unsigned long id) {
    std::string label = std::to_string(id);
    const std::string name = NameOf(id);
    if (!name.empty())
        label += " \"" + name + "\"";
    return label;
}

#endif
