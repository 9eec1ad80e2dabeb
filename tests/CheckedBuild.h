// What tests of the checked build's stops share (ZI_CHECKED, README.md "The checked build"):
// an unchecked build keeps no trace of its calls and checks nothing, so those tests skip
// there. The test programs link zi_checked, which defines ZIDADAZARU2_CHECKED as the
// library's build does.
#pragma once

#include <gtest/gtest.h>

#if defined(ZIDADAZARU2_CHECKED)
#define SKIP_UNLESS_CHECKED() static_cast<void>(0)
#else
#define SKIP_UNLESS_CHECKED() GTEST_SKIP() << "the library checks its calls in a checked build only"
#endif
