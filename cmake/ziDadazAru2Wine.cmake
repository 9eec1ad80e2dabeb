# Part of the Windows package's CMake config: what a host built on Linux for Windows needs to
# run its programs under wine. The package's folder toolchain/ holds the toolchain files
# (mingw-i686.cmake or mingw-x86_64.cmake, with mingw-common.cmake) and wine-run, the runner
# they name as the emulator. Sets:
#   ziDadazAru2_DLL_DIR   the package's bin/: ziDadazAru2.dll, DAZedud.dll (the stand-in's,
#                         where it is installed) and the compiler's runtime DLLs
#   ziDadazAru2_WINE_RUN  the runner: wine-run DIR[:DIR...] WINE PROGRAM [ARGUMENT...]
#
# ziDadazAru2_run_under_wine([TARGETS target...])
#   Runs the named targets, or without TARGETS every program the calling folder makes after
#   the call, under wine when ctest (or a custom command) runs them, with ziDadazAru2_DLL_DIR
#   on wine's search path: the programs need no DLL copied beside them. A WINEPATH set in the
#   environment, even empty, wins. Does nothing where the build runs on Windows itself.
set(ziDadazAru2_DLL_DIR "${CMAKE_CURRENT_LIST_DIR}/../../../bin")
get_filename_component(ziDadazAru2_DLL_DIR "${ziDadazAru2_DLL_DIR}" ABSOLUTE)
set(ziDadazAru2_WINE_RUN "${CMAKE_CURRENT_LIST_DIR}/toolchain/wine-run")

function(ziDadazAru2_run_under_wine)
  cmake_parse_arguments(PARSE_ARGV 0 zi "" "" "TARGETS")
  if(CMAKE_HOST_WIN32)
    return()
  endif()
  find_program(ZIDADAZARU2_WINE NAMES wine wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH
    DOC "Wine, which runs a Windows host's programs")
  if(NOT ZIDADAZARU2_WINE)
    message(FATAL_ERROR "ziDadazAru2_run_under_wine: no wine found (set ZIDADAZARU2_WINE)")
  endif()
  set(emulator "${ziDadazAru2_WINE_RUN}" "${ziDadazAru2_DLL_DIR}" "${ZIDADAZARU2_WINE}")
  if(zi_TARGETS)
    set_property(TARGET ${zi_TARGETS} PROPERTY CROSSCOMPILING_EMULATOR "${emulator}")
  else()
    set(CMAKE_CROSSCOMPILING_EMULATOR "${emulator}" PARENT_SCOPE)
  endif()
endfunction()
