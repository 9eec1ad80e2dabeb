# 32-bit Windows, the library's own platform: ziDadazAru2.dll for i686, built with Debian's
# g++-mingw-w64-i686. Its programs cannot run on this build machine (no 32-bit wine), so the
# DLL is checked rather than run (scripts/ci-legs windows32).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZI_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
