// What tests of the library's debug trace of calls (platform/CallTrace.h) share: a release
// build keeps no trace, so those tests skip there.
#pragma once

#include <gtest/gtest.h>

#if defined(NDEBUG)
#define SKIP_WITHOUT_CALL_TRACE()                                                                  \
    GTEST_SKIP() << "the library traces its calls in debug builds only"
#else
#define SKIP_WITHOUT_CALL_TRACE() static_cast<void>(0)
#endif
