# One CTest test per GoogleTest suite: `ctest` starts each suite's program once and runs the suite's tests
# one after the other in it, as the program does when it is run by hand. A process per test cost more
# than the tests themselves (the program and its libraries mapped, Qt and its fonts set up again for every
# test, two thousand times over). Tests are named "<program area>.<suite>", e.g. "library.PackedTextTest"
# for test_library (suite names repeat between programs); `ctest -R PackedText` picks a suite, and one
# test runs with the program itself: `tests/test_library --gtest_filter=PackedTextTest.Name`.
#
# The suites are listed when `ctest` runs (the program's --gtest_list_tests), again whenever the program,
# this build's settings or the listing script are newer than the list. A suite passes when none of its
# tests failed; its output names the tests it skipped.
set(QUELM_LIST_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ListTestSuites.cmake)

# Adds the suites of test program `target`, named after `area`. Suites named after LONG (those that
# start the real program or emulators, half a minute and more) start before the others, so that no long
# suite is left to run alone at the end; after a first run, CTest orders every test by its last time.
# Suites named after ALONE need a process per test (a library that joins a bus once per process): each
# of their tests is a CTest test of its own, "<area>.<suite>.<test>".
function(quelm_add_test_suites target area)
  cmake_parse_arguments(PARSE_ARGV 2 suites "" "" "LONG;ALONE")
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(program [==[$<TARGET_FILE:${target}>]==])
set(suites_file [==[${suites_file}]==])
if(EXISTS \"\${program}\")
  if(NOT EXISTS \"\${suites_file}\" OR \"\${program}\" IS_NEWER_THAN \"\${suites_file}\" OR
     \"\${CMAKE_CURRENT_LIST_FILE}\" IS_NEWER_THAN \"\${suites_file}\" OR
     [==[${QUELM_LIST_TEST_SUITES_SCRIPT}]==] IS_NEWER_THAN \"\${suites_file}\")
    set(cmake [==[${CMAKE_COMMAND}]==])
    set(area [==[${area}]==])
    set(long_suites [==[${suites_LONG}]==])
    set(alone_suites [==[${suites_ALONE}]==])
    set(working_directory [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    include([==[${QUELM_LIST_TEST_SUITES_SCRIPT}]==])
  endif()
  include(\"\${suites_file}\")
else()
  add_test([==[${area}.NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
