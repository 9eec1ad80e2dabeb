# 32-bit Windows, the library's own platform: ziDadazAru2.dll for i686, built with Debian's
# g++-mingw-w64-i686. The tests run under 32-bit wine (Debian's wine32, of the i386
# architecture), which ctest calls for every test program; cmake/wine-run puts the
# compiler's runtime DLLs on wine's search path.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZI_MINGW_TRIPLE i686-w64-mingw32)
set(ZI_MINGW_RUNTIME_DLLS libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
