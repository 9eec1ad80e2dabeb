# 64-bit Windows, built with Debian's g++-mingw-w64-x86-64: `long` has 32 bits and addresses
# 64. The tests run under wine (Debian's wine64), which ctest calls for every test program;
# cmake/wine-run puts the compiler's runtime DLLs on wine's search path.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZI_MINGW_TRIPLE x86_64-w64-mingw32)
set(ZI_MINGW_RUNTIME_DLLS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
