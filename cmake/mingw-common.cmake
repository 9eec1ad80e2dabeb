# Shared part of the Windows cross builds with Debian's mingw-w64 compilers; included by
# mingw-i686.cmake and mingw-x86_64.cmake after they set ZI_MINGW_TRIPLE.
set(CMAKE_SYSTEM_NAME Windows)
# The compilers with POSIX threads: GoogleTest needs std::mutex, which the win32 thread
# model of this GCC lacks. Programs then also need libwinpthread-1.dll.
set(CMAKE_C_COMPILER ${ZI_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZI_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZI_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZI_MINGW_TRIPLE})
# A host names the installed Windows packages it builds against in CMAKE_PREFIX_PATH (the
# cache's or the environment's). The packages below are searched only under the roots, which
# would put those folders below /usr/${ZI_MINGW_TRIPLE}; as roots of their own, they are
# searched where they are, and nothing of the build machine's own is found.
set(zi_host_prefixes ${CMAKE_PREFIX_PATH})
if(DEFINED ENV{CMAKE_PREFIX_PATH})
  string(REPLACE ":" ";" zi_env_prefixes "$ENV{CMAKE_PREFIX_PATH}")
  list(APPEND zi_host_prefixes ${zi_env_prefixes})
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${zi_host_prefixes})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Boost's smart pointers are headers only, so the build's own Boost serves. The folder that
# holds them holds the build machine's C headers too, which must not come before the
# target's: the build sees Boost through a folder with nothing but a link to it.
set(ZI_BOOST_HEADERS /usr/include/boost CACHE PATH "Boost's header folder (.../boost)")
set(ZI_BOOST_INCLUDE ${CMAKE_BINARY_DIR}/zi-boost-include)
if(NOT EXISTS ${ZI_BOOST_INCLUDE}/boost)
  file(MAKE_DIRECTORY ${ZI_BOOST_INCLUDE})
  file(CREATE_LINK ${ZI_BOOST_HEADERS} ${ZI_BOOST_INCLUDE}/boost SYMBOLIC)
endif()
set(Boost_INCLUDE_DIR ${ZI_BOOST_INCLUDE} CACHE PATH "")
set(Boost_NO_BOOST_CMAKE ON)

# GoogleTest is built from Debian's sources (package googletest) for the target.
set(ZI_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "")

# The folders of the compiler's runtime DLLs (ZI_MINGW_RUNTIME_DLLS, set by the including
# file), for wine's search path: test programs run under wine.
set(ZI_MINGW_RUNTIME_DIRS "")
foreach(dll ${ZI_MINGW_RUNTIME_DLLS})
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(folder "${path}" DIRECTORY)
  get_filename_component(folder "${folder}" REALPATH)
  list(APPEND ZI_MINGW_RUNTIME_DIRS ${folder})
endforeach()
list(REMOVE_DUPLICATES ZI_MINGW_RUNTIME_DIRS)
string(REPLACE ";" ":" ZI_MINGW_RUNTIME_DIRS "${ZI_MINGW_RUNTIME_DIRS}")
find_program(ZI_WINE NAMES wine wine64 PATHS /usr/lib/wine)
set(CMAKE_CROSSCOMPILING_EMULATOR
  ${CMAKE_CURRENT_LIST_DIR}/wine-run ${ZI_MINGW_RUNTIME_DIRS} ${ZI_WINE})
