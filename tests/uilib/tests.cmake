# The user-interface tests start the toolkit themselves, so they have a main
# of their own; the shared support files come from testcommon.
# The chart frame test shows the grlib tests' chart, made from a passport database.
file(GLOB_RECURSE _uilib_test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/uilib/*.cpp")
add_executable(uilib_tests ${_uilib_test_sources} "${CMAKE_CURRENT_SOURCE_DIR}/grlib/chart_fixture.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/grlib/graphsettings_compare.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/dblib/progressrecorder.cpp")
# The log archive tests read the archives back with libzip; the dialog tests
# read what GTK draws on a button.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TEST_LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(TEST_GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
target_link_libraries(uilib_tests PRIVATE uilib grlib testcommon GTest::gtest GTest::gmock PkgConfig::TEST_LIBZIP
  PkgConfig::TEST_GTK3)
target_include_directories(uilib_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_precompile_headers(uilib_tests PRIVATE <wx/wx.h> <gtest/gtest.h>)
set_target_properties(uilib_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${TRELVIK_BIN_DIR}")
set(_uilib_env "TRELVIK_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/uilib/data")
# Every suite starts the toolkit: none runs without a display.
# The check of a database cut after its header page and the repair of one
# with a spoilt page have the local server alone: the server reads a damaged
# database. (The repairs with a temporary
# folder on a small disk share it: the program passes over a place without
# room before the server writes there.)
trelvik_test_suites(uilib_tests ENVIRONMENT "${_uilib_env}" OWN "ChartFrame.*" "RowEditorTyping.*"
  ALONE "BackupAndCheck.ACheckThatCannotRunSaysInRussianWhatFailedWithWhichFile"
  "ClerkRepair.ADatabaseTheServerCannotAttachIsToldByTheServersAnswer" DATABASE_ALL)
# The grid's texts once more under the Russian locale and under the fallback
# the program takes when the user's locale is missing.
set(_grid_suites "GridLoad.*:GridRecords.*:GridFiles.*:RowEditor.*:CellDates.*:TextFile.*:GridFind.*:CellCheck.*")
foreach(_locale ru_RU.UTF-8 xx_XX.UTF-8)
  set(_name "uilib/GridTexts.${_locale}")
  trelvik_test_results_file(_results "${TRELVIK_TEST_RESULTS}" "${_name}")
  add_test(NAME "${_name}" COMMAND uilib_tests "--gtest_filter=${_grid_suites}" "--gtest_output=xml:${_results}")
  set_tests_properties("${_name}" PROPERTIES ENVIRONMENT
    "${_uilib_env};LC_ALL=${_locale};LANG=${_locale};${TRELVIK_SHARED_SERVER_ENVIRONMENT}"
    LABELS database TIMEOUT ${TRELVIK_TEST_TIMEOUT} ${TRELVIK_DATABASE_TEST_PROPERTIES})
endforeach()
# The chart frame test compares what the screen shows with the drawing, so it
# runs on an X server of its own: windows of tests running beside it would
# otherwise cover the part of the screen it reads.
trelvik_test_on_own_display(uilib_tests "ChartFrame.*" 1280x1024 ENVIRONMENT "${_uilib_env}")
# The row editor tests type and click through the X server: windows of tests
# running beside them would take the input.
trelvik_test_on_own_display(uilib_tests "RowEditorTyping.*" 1280x1024 ENVIRONMENT "${_uilib_env}")
# «Исправить БД» run as another user of the machine.
add_executable(uilib_clerk "${CMAKE_CURRENT_SOURCE_DIR}/clerk/uilib_clerk.cpp")
target_link_libraries(uilib_clerk PRIVATE uilib dblib baselib)
set_target_properties(uilib_clerk PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${TRELVIK_BIN_DIR}")
add_dependencies(uilib_tests uilib_clerk)
