# 32-bit Linux on a 64-bit machine (g++ -m32, Debian's g++-multilib): `long` and addresses
# have 32 bits. Boost's smart pointers are headers only and serve as they are; GoogleTest is
# built from Debian's sources (package googletest) for 32 bits.
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set_property(GLOBAL PROPERTY FIND_LIBRARY_USE_LIB64_PATHS OFF)
set(ZI_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "")
