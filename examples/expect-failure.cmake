# Runs one test of a GoogleTest program that is meant to fail, and checks that it did, with
# every expected text in its output.
# usage: cmake -DPROGRAM=path -DFILTER=Suite.Test "-DEXPECT=text|text" [-DEMULATOR=command|arg]
#        -P expect-failure.cmake
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${PROGRAM} --gtest_filter=${FILTER}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0)
  message(FATAL_ERROR "${FILTER} passed; it should have failed:\n${output}")
endif()
string(REPLACE "|" ";" texts "${EXPECT}")
foreach(text IN LISTS texts)
  string(FIND "${output}" "${text}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${FILTER} failed without saying \"${text}\":\n${output}")
  endif()
endforeach()
message(STATUS "${FILTER} failed, as it should:\n${output}")
