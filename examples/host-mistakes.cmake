# The tests of HostMistakes.cpp: each host mistake must fail its test with these texts.
# Included by examples/CMakeLists.txt (against an installed package) and by the project's own
# test build (tests/testkit/).
function(zi_add_host_mistake_tests program)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/expect-failure.cmake)
  # A cross build runs its programs through its emulator (wine), as CTest does its own tests.
  string(REPLACE ";" "|" emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  set(cases
    "WindowNeverCloses|registered: 2330 in a watched pool, with 1 use(s) not given back|held: key 2330 x1|held: quote 2330 x1"
    "SubscribedTwiceGivenBackOnce|tick series 2330/1: 1 RefTickID without its UnrefTickID"
    "ServiceDestroyedBeforeTheManager|destroyed during this test while references were outstanding|held: key 2454 x1|in-memory service(s) were destroyed in this run"
    "CloseRefusedInsideACallback|registered: 2317 in a watched pool, with 1 use(s) not given back|held: key 2317 x1|callbacks run inside: GetStockKey x1"
    "SeriesLetGoWithItsStockKey|MistakeTest.SeriesLetGoWithItsStockKey: after the windows closed, a stock key was let go while it still held a subscription: K-line data 2330 at frequency 5: 1 AddRefKData without its RemoveRefKData")
  foreach(case IN LISTS cases)
    string(FIND "${case}" "|" bar)
    string(SUBSTRING "${case}" 0 ${bar} name)
    math(EXPR bar "${bar} + 1")
    string(SUBSTRING "${case}" ${bar} -1 texts)
    add_test(NAME host-mistake-${name}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DFILTER=MistakeTest.${name}
        "-DEXPECT=${texts}" "-DEMULATOR=${emulator}" -P ${script})
  endforeach()
endfunction()
