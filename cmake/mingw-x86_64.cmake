# 64-bit Windows, built with Debian's g++-mingw-w64-x86-64: `long` has 32 bits and addresses
# 64. The tests run under wine (Debian's wine64), which ctest calls for every test program;
# cmake/wine-run puts the compiler's runtime DLLs on wine's search path.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZI_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# The folders of the compiler's runtime DLLs, for wine's search path.
set(ZI_MINGW_RUNTIME_DIRS "")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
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
