// A host's check at start-up that the library it loaded fits the headers it was built with.
// The program fails (exit 1) when the loaded library does not fit, or when the rule does not
// answer the cases below as their lines say. docs/PACKAGING.md shows the marked region, word
// for word (examples/check-docs.py).
#include <cstdio>

// [example: check]
#include <ziDadazAru2.h>

// ZIDADAZARU2_VERSION is the headers' version, fixed when the host was compiled;
// ZiDadazAru2GetVersion() is the version of the library file loaded at run time. A library
// serves hosts built against older headers of its major version, never newer ones.
bool LibraryFits(int loaded, int built) {
    return loaded / 1000000 == built / 1000000 && loaded >= built;
}

// Called first thing in main: false, with a message, when the library loaded is not one that
// these headers can use (a DLL of another version beside the program, say).
bool CheckLibraryVersion() {
    if (LibraryFits(ZiDadazAru2GetVersion(), ZIDADAZARU2_VERSION))
        return true;
    std::fprintf(stderr, "ziDadazAru2 %s is loaded; this program needs %d.x from %s on\n",
                 ZiDadazAru2GetVersionString(), ZIDADAZARU2_VERSION_MAJOR,
                 ZIDADAZARU2_VERSION_STRING);
    return false;
}
// [end]

int main() {
    if (!CheckLibraryVersion())
        return 1;
    std::printf("built against ziDadazAru2 %s, running %s\n", ZIDADAZARU2_VERSION_STRING,
                ZiDadazAru2GetVersionString());

    // The rule for a host built against 1.2.3.4.
    struct Case {
        int loaded;
        bool fits;
        const char* what;
    };
    const Case cases[] = {
        {1020304, true, "the same version"},        {1020305, true, "a newer tweak"},
        {1030000, true, "a newer minor version"},   {1020303, false, "an older tweak"},
        {1010000, false, "an older minor version"}, {2000000, false, "the next major version"},
        {990000, false, "an older major version"},
    };
    int failures = 0;
    for (const Case& c : cases) {
        const bool fits = LibraryFits(c.loaded, 1020304);
        std::printf("%s: %s %s\n", fits == c.fits ? "ok" : "FAILED", c.what,
                    c.fits ? "fits" : "is refused");
        if (fits != c.fits)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
