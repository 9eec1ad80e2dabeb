# Stands in for an installed GoogleTest when the build made it from source
# (ZI_GTEST_SOURCE_DIR): its targets GTest::gtest, GTest::gtest_main, GTest::gmock and
# GTest::gmock_main exist already.
if(NOT TARGET GTest::gtest OR NOT TARGET GTest::gmock)
  set(GTest_FOUND FALSE)
  set(GTest_NOT_FOUND_MESSAGE "GoogleTest was to be built from source, but its targets are missing")
  return()
endif()
set(GTest_FOUND TRUE)
