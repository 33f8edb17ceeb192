# Registers the tests of a GoogleTest executable with CTest, one entry a test
# suite: the suite's tests run in one process, so that its fixture is made
# once. An entry is named "<layer>/<filter>", for example "calclib/Anp.*" for
# the suite Anp of calclib_tests. The executable is asked for its suites after
# every build (gtest_suites.cmake beside this file).
#
# trelvik_test_suites(<target>
#   [ENVIRONMENT <var=value>...]  the environment of every entry
#   [GROUPS <filter>...]          gtest filters that run as one entry each
#                                 (suites that share a fixture of the process)
#   [OWN <filter>...]             tests the caller registers itself
#   [ALONE <filter>...]           tests whose work on the local server can
#                                 reach other tests' (the server reads a
#                                 damaged database, or writes one onto a disk
#                                 that fills): together the entry
#                                 "<layer>/ServerAlone", which has the server
#                                 alone (common/localserverturn.h) with no
#                                 entry of the run beside it (RUN_SERIAL)
#   [DATABASE <filter>...]        suites that need Firebird or a display
#   [DATABASE_ALL])               every suite does
#
# Every entry writes its results to ${TRELVIK_TEST_RESULTS}/<entry>.xml and
# ends within TRELVIK_TEST_TIMEOUT seconds.
# Entries of suites that need neither Firebird nor a display are labelled
# "quick" (scripts/test.sh --quick); the rest wait for the run's passport
# template (TRELVIK_DATABASE_TEST_PROPERTIES), are labelled "database" and
# share the local server (TRELVIK_SHARED_SERVER_ENVIRONMENT).
set(TRELVIK_TEST_RESULTS "${CMAKE_BINARY_DIR}/test-results")
set(_trelvik_suites_script "${CMAKE_CURRENT_LIST_DIR}/gtest_suites.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/TestResultsFile.cmake")

function(trelvik_test_suites target)
  cmake_parse_arguments(S "DATABASE_ALL" "" "ENVIRONMENT;GROUPS;OWN;ALONE;DATABASE" ${ARGN})
  string(REGEX REPLACE "_tests$" "" _layer "${target}")
  set(_timeout TIMEOUT ${TRELVIK_TEST_TIMEOUT})
  set(_database_properties LABELS database ${_timeout} ${TRELVIK_DATABASE_TEST_PROPERTIES})

  set(_database_environment ${S_ENVIRONMENT} ${TRELVIK_SHARED_SERVER_ENVIRONMENT})

  # The grouped filters: an entry each, at configure time.
  string(JOIN ":" _grouped ${S_GROUPS} ${S_OWN} ${S_ALONE})
  foreach(_group IN LISTS S_GROUPS)
    trelvik_test_results_file(_results "${TRELVIK_TEST_RESULTS}" "${_layer}/${_group}")
    add_test(NAME "${_layer}/${_group}" COMMAND ${target} "--gtest_filter=${_group}" "--gtest_output=xml:${_results}")
    set_tests_properties("${_layer}/${_group}" PROPERTIES ENVIRONMENT "${_database_environment}" ${_database_properties})
  endforeach()
  # The tests that have the server alone: one entry, so that the run stops
  # for them once.
  if(S_ALONE)
    string(JOIN ":" _alone ${S_ALONE})
    trelvik_test_results_file(_results "${TRELVIK_TEST_RESULTS}" "${_layer}/ServerAlone")
    add_test(NAME "${_layer}/ServerAlone" COMMAND ${target} "--gtest_filter=${_alone}" "--gtest_output=xml:${_results}")
    set(_alone_environment ${S_ENVIRONMENT} TRELVIK_LOCAL_SERVER=alone)
    set_tests_properties("${_layer}/ServerAlone" PROPERTIES ENVIRONMENT "${_alone_environment}" RUN_SERIAL TRUE
      ${_database_properties})
  endif()

  # The suites: listed by the executable after each build. The property
  # texts keep the environment's semicolons.
  string(JOIN ":" _database ${S_DATABASE})
  if(S_DATABASE_ALL)
    set(_database "*")
  endif()
  set(_quick_text " ENVIRONMENT [==[${S_ENVIRONMENT}]==] LABELS quick TIMEOUT ${TRELVIK_TEST_TIMEOUT}")
  set(_database_text " ENVIRONMENT [==[${_database_environment}]==]")
  foreach(_item IN LISTS _database_properties)
    string(APPEND _database_text " [==[${_item}]==]")
  endforeach()
  set(_config "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_config.cmake")
  set(_registration "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(WRITE "${_config}"
    "set(LAYER [===[${_layer}]===])\n"
    "set(GROUPED [===[${_grouped}]===])\n"
    "set(DATABASE [===[${_database}]===])\n"
    "set(RESULTS [===[${TRELVIK_TEST_RESULTS}]===])\n"
    "set(QUICK_PROPERTIES [===[${_quick_text}]===])\n"
    "set(DATABASE_PROPERTIES [===[${_database_text}]===])\n")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "EXECUTABLE=$<TARGET_FILE:${target}>" -D "CONFIG=${_config}"
      -D "OUTPUT=${_registration}" -P "${_trelvik_suites_script}"
    BYPRODUCTS "${_registration}"
    VERBATIM)
  set(_include "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(WRITE "${_include}"
    "if(EXISTS [==[${_registration}]==])\n"
    "  include([==[${_registration}]==])\n"
    "else()\n"
    "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "  set_tests_properties([==[${target}_NOT_BUILT]==] PROPERTIES TIMEOUT ${TRELVIK_TEST_TIMEOUT})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
endfunction()

# trelvik_test_on_own_display(<target> <filter> <width>x<height>
#   [ENVIRONMENT <var=value>...])
# One entry "<layer>/<filter>" on an X server of its own (xvfb-run), where no
# window of a test running beside it covers the screen it reads or takes the
# input it sends. Name the filter as OWN to trelvik_test_suites as well.
function(trelvik_test_on_own_display target filter screen)
  cmake_parse_arguments(D "" "" "ENVIRONMENT" ${ARGN})
  string(REGEX REPLACE "_tests$" "" _layer "${target}")
  set(_name "${_layer}/${filter}")
  trelvik_test_results_file(_results "${TRELVIK_TEST_RESULTS}" "${_name}")
  set(_command "$<TARGET_FILE:${target}>" "--gtest_filter=${filter}" "--gtest_output=xml:${_results}")
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    list(PREPEND _command "${XVFB_RUN}" -a -s "-screen 0 ${screen}x24 -noreset")
  endif()
  add_test(NAME "${_name}" COMMAND ${_command})
  set(_environment ${D_ENVIRONMENT} ${TRELVIK_SHARED_SERVER_ENVIRONMENT})
  set_tests_properties("${_name}" PROPERTIES ENVIRONMENT "${_environment}" LABELS database
    TIMEOUT ${TRELVIK_TEST_TIMEOUT} ${TRELVIK_DATABASE_TEST_PROPERTIES})
endfunction()
