# Run by `ctest` (see TestSuites.cmake) with `cmake`, `program`, `area`, `long_suites`, `alone_suites`,
# `working_directory` and `suites_file` set: lists the program's suites and writes a test for each into
# `suites_file` (a test for each of their tests for the suites in `alone_suites`).
execute_process(
  COMMAND "${cmake}" -E env QT_QPA_PLATFORM=offscreen "${program}" --gtest_list_tests
  WORKING_DIRECTORY "${working_directory}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listing_result
  TIMEOUT 60)
if(NOT listing_result EQUAL 0)
  message(FATAL_ERROR "${program} could not list its tests (${listing_result}):\n${listing}\n${listing_errors}")
endif()

# Semicolons and brackets (in a parameter's printed value) would split or join the lines below.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "[" "(" listing "${listing}")
string(REPLACE "]" ")" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(tests "")
set(suite "")
set(suite_tests "")
# Writes the test that runs `filter` (with `cost`) as `name`.
macro(quelm_write_test name filter cost)
  string(APPEND tests
    "add_test([==[${name}]==] [==[${program}]==] [==[--gtest_filter=${filter}]==] "
    "--gtest_also_run_disabled_tests)\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${working_directory}]==] "
    "ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 900 COST ${cost})\n")
endmacro()
macro(quelm_write_suite)
  if(NOT suite STREQUAL "")
    # With no earlier run's times, the long suites start first, then the larger ones.
    list(LENGTH suite_tests count)
    string(REGEX REPLACE "^.*/" "" plain_suite "${suite}")
    list(FIND long_suites "${plain_suite}" long)
    if(long GREATER -1)
      math(EXPR count "${count} + 1000")
    endif()
    list(FIND alone_suites "${plain_suite}" alone)
    if(alone GREATER -1)
      foreach(test IN LISTS suite_tests)
        quelm_write_test("${area}.${suite}.${test}" "${suite}.${test}" ${count})
      endforeach()
    else()
      quelm_write_test("${area}.${suite}" "${suite}.*" ${count})
    endif()
  endif()
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(next_suite "${CMAKE_MATCH_1}")
    quelm_write_suite()
    set(suite "${next_suite}")
    set(suite_tests "")
  elseif(line MATCHES "^  ([^ ]+)")
    list(APPEND suite_tests "${CMAKE_MATCH_1}")
  endif()
endforeach()
quelm_write_suite()
file(WRITE "${suites_file}" "${tests}")
