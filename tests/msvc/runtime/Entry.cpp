// The program's entry. The MSVC-ABI build has no C runtime to start it, so this runs the
// static constructors clang put in the .CRT$XCU sections (the linker sorts .CRT$XCA before
// them and .CRT$XCZ after), HostMain, then the destructors registered through atexit, and
// ends the process with HostMain's status. The MinGW build starts as any program does.
#include "Host.h"

#if defined(__MINGW32__)

int main() {
    return HostMain();
}

#else

#include <cstdlib>

#include "Kernel32.h"

typedef void(__cdecl* Initializer)();

#pragma section(".CRT$XCA", read)
#pragma section(".CRT$XCZ", read)
__declspec(allocate(".CRT$XCA")) static Initializer firstInitializer = nullptr;
__declspec(allocate(".CRT$XCZ")) static Initializer lastInitializer = nullptr;

namespace {

// The hosts register few: more end the program rather than go unrun.
constexpr int kMostAtExit = 64;
void(__cdecl* atExit[kMostAtExit])();
int atExitCount = 0;

} // namespace

extern "C" int __cdecl atexit(void(__cdecl* function)()) {
    if (atExitCount == kMostAtExit)
        abort();
    atExit[atExitCount++] = function;
    return 0;
}

extern "C" void __cdecl mainCRTStartup() {
    // Read through a volatile pointer: the two are separate objects to the compiler, which
    // could otherwise take the walk between them for empty.
    Initializer* volatile from = &firstInitializer + 1;
    for (Initializer* at = from; at < &lastInitializer; ++at) {
        if (*at)
            (*at)();
    }
    const int status = HostMain();
    while (atExitCount > 0)
        atExit[--atExitCount]();
    ExitProcess(static_cast<unsigned int>(status));
}

#endif
