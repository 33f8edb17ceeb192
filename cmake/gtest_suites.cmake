# Run after a test executable is built (TestSuites.cmake): asks it for its
# test suites and writes the CTest script that registers an entry a suite.
#   EXECUTABLE  the test executable
#   CONFIG      its settings: LAYER, GROUPED, DATABASE, RESULTS,
#               QUICK_PROPERTIES, DATABASE_PROPERTIES
#   OUTPUT      the CTest script to write
cmake_minimum_required(VERSION 3.25)
include("${CONFIG}")
include("${CMAKE_CURRENT_LIST_DIR}/TestResultsFile.cmake")

# The suites of the tests the filter selects, in the executable's order.
function(list_suites out filter)
  execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests "--gtest_filter=${filter}"
    OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _result TIMEOUT 60)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} did not list its tests (${_result}):\n${_errors}")
  endif()
  string(REPLACE ";" "\\;" _listing "${_listing}")
  string(REPLACE "\n" ";" _lines "${_listing}")
  set(_suites "")
  foreach(_line IN LISTS _lines)
    # "Suite." or "Suite.  # TypeParam = ..." starts a suite; its tests are indented.
    if(_line MATCHES "^([^ #]+)\\.")
      list(APPEND _suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${_suites}" PARENT_SCOPE)
endfunction()

set(_outside "")
if(GROUPED)
  set(_outside "-${GROUPED}")
endif()
list_suites(_all "*${_outside}")
set(_database "")
if(DATABASE)
  list_suites(_database "${DATABASE}${_outside}")
endif()

set(_script "")
foreach(_suite IN LISTS _all)
  set(_name "${LAYER}/${_suite}.*")
  trelvik_test_results_file(_results "${RESULTS}" "${_name}")
  set(_properties "${QUICK_PROPERTIES}")
  if(_suite IN_LIST _database)
    set(_properties "${DATABASE_PROPERTIES}")
  endif()
  string(APPEND _script
    "add_test([==[${_name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${_suite}.*${_outside}]==] "
    "[==[--gtest_output=xml:${_results}]==])\n"
    "set_tests_properties([==[${_name}]==] PROPERTIES${_properties})\n")
endforeach()
file(WRITE "${OUTPUT}" "${_script}")
