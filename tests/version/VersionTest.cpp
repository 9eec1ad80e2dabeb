// The version: the macros a host compiles with, the functions of the library it loads, and the
// package files that find_package and pkg-config read must all give one number.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Version.h"

namespace {

// Cuts the text at its dots and converts each piece: "1.2.3" gives {1, 2, 3}. An empty piece, as
// in "1..2", makes std::stoi throw, which fails the calling test.
std::vector<int> PartsOf(const std::string& text) {
    std::vector<int> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type dot = text.find('.', start);
        // For the last part dot is npos, so the length is huge and substr stops at the end of the
        // text.
        parts.push_back(std::stoi(text.substr(start, dot - start)));
        if (dot == std::string::npos)
            return parts;
        start = dot + 1;
    }
}

TEST(VersionTest, LibraryAnswersTheHeadersVersion) {
    EXPECT_EQ(ZiDadazAru2GetVersion(), ZIDADAZARU2_VERSION);
    ASSERT_NE(ZiDadazAru2GetVersionString(), nullptr);
    EXPECT_STREQ(ZiDadazAru2GetVersionString(), ZIDADAZARU2_VERSION_STRING);
}

TEST(VersionTest, TextAndNumberHoldTheParts) {
    const std::vector<int> parts = {ZIDADAZARU2_VERSION_MAJOR, ZIDADAZARU2_VERSION_MINOR,
                                    ZIDADAZARU2_VERSION_PATCH, ZIDADAZARU2_VERSION_TWEAK};
    EXPECT_EQ(PartsOf(ZIDADAZARU2_VERSION_STRING), parts);
    const int number = ZIDADAZARU2_VERSION;
    // Minor, patch and tweak take two decimal digits each: 1020304 splits into 1, 2, 3 and 4. A
    // part above 99 would carry into its neighbour and fail here.
    EXPECT_EQ(std::vector<int>(
                  {number / 1000000, number / 10000 % 100, number / 100 % 100, number % 100}),
              parts);
}

TEST(VersionTest, PackageFilesGiveTheSameVersion) {
#if defined(ZI_CONFIG_VERSION)
    struct File {
        const char* name;
        const char* version;
    };
    // The macro stands inside the array's braces, so it can supply several name and version pairs.
    const File files[] = {{"ziDadazAru2ConfigVersion.cmake", ZI_CONFIG_VERSION},
                          ZI_PKGCONFIG_VERSIONS};
    // EXPECT keeps the loop going after a mismatch, so one run names each file that differs.
    for (const File& file : files)
        EXPECT_STREQ(file.version, ZIDADAZARU2_VERSION_STRING) << file.name;
#else
    GTEST_SKIP() << "built without the install rules (ZI_INSTALL=OFF): no package files";
#endif
}

} // namespace
