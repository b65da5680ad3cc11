# Read by ctest at the start of every run. A plain ctest run shows that a
# test skipped but not why; so each TestEnvironment test (one per need of the
# other tests) becomes a ctest test of its own here, and where the need is
# missing its name carries the reason, as does a line at the top of the run:
#   TestEnvironment.RealSongs skips: no real songs (*.ZMD) in ..., so ...
# The needs are asked anew on every run, so that a folder of songs that
# appears or goes away after the build is seen.
if(NOT EXISTS "${TOVO_TESTS_BINARY}")
  return()
endif()
execute_process(COMMAND "${TOVO_TESTS_BINARY}" "--gtest_filter=TestEnvironment.*"
                OUTPUT_VARIABLE tovo_environment ERROR_QUIET TIMEOUT 60)
string(REGEX MATCHALL "\\[ RUN      \\] TestEnvironment\\.[A-Za-z0-9_]+" tovo_needs
       "${tovo_environment}")
foreach(tovo_need IN LISTS tovo_needs)
  string(REGEX REPLACE "^.*\\] " "" tovo_need "${tovo_need}")
  set(tovo_name "${tovo_need}")
  string(REPLACE "." "\\." tovo_pattern "${tovo_need}")
  if(tovo_environment MATCHES "(^|\n)${tovo_pattern} skips: ([^\n]*)")
    set(tovo_name "${tovo_need} skips: ${CMAKE_MATCH_2}")
    message("${tovo_name}")
  endif()
  add_test("${tovo_name}" "${TOVO_TESTS_BINARY}" "--gtest_filter=${tovo_need}")
  set_tests_properties("${tovo_name}" PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endforeach()
