# The user-interface tests start the toolkit themselves, so they have a main
# of their own; the shared support files come from testcommon.
# The chart frame test shows the grlib tests' chart, made from a passport database.
file(GLOB _uilib_test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/uilib/*.cpp")
add_executable(uilib_tests ${_uilib_test_sources} "${CMAKE_CURRENT_SOURCE_DIR}/grlib/chart_fixture.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/grlib/graphsettings_compare.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/dblib/progressrecorder.cpp")
# The log archive tests read the archives back with libzip.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TEST_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(uilib_tests PRIVATE uilib grlib testcommon GTest::gtest GTest::gmock PkgConfig::TEST_LIBZIP)
target_include_directories(uilib_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_precompile_headers(uilib_tests PRIVATE <wx/wx.h> <gtest/gtest.h>)
set_target_properties(uilib_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${TRELVIK_BIN_DIR}")
set(_uilib_env "TRELVIK_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/uilib/data")
gtest_discover_tests(uilib_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "-PassportGrid.*:EKASUIImportDialog.*:ChartFrame.*:RailwayTrees*:KVLPImportDialog.*:CompareEKASUI.*:StationBinding.*"
  PROPERTIES ENVIRONMENT "${_uilib_env}")
# The grid's, the import dialogs' and the railway trees' tests on a passport
# database share its creation in one process each.
foreach(_grouped "PassportGrid.*" "EKASUIImportDialog.*" "RailwayTrees*" "KVLPImportDialog.*" "CompareEKASUI.*"
    "StationBinding.*")
  add_test(NAME "${_grouped}" COMMAND uilib_tests "--gtest_filter=${_grouped}")
  set_tests_properties("${_grouped}" PROPERTIES ENVIRONMENT "${_uilib_env}")
endforeach()
# The grid's texts once more under the Russian locale and under the fallback
# the program takes when the user's locale is missing.
set(_grid_suites "GridLoad.*:GridRecords.*:GridFiles.*:RowEditor.*:CellDates.*:TextFile.*:GridFind.*")
foreach(_locale ru_RU.UTF-8 xx_XX.UTF-8)
  add_test(NAME "GridTexts.${_locale}" COMMAND uilib_tests "--gtest_filter=${_grid_suites}")
  set_tests_properties("GridTexts.${_locale}" PROPERTIES ENVIRONMENT "${_uilib_env};LC_ALL=${_locale};LANG=${_locale}")
endforeach()
# The chart frame test compares what the screen shows with the drawing, so it
# runs on an X server of its own: windows of tests running beside it would
# otherwise cover the part of the screen it reads.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME "ChartFrame.*" COMMAND "${XVFB_RUN}" -a -s "-screen 0 1280x1024x24 -noreset"
    $<TARGET_FILE:uilib_tests> "--gtest_filter=ChartFrame.*")
else()
  add_test(NAME "ChartFrame.*" COMMAND uilib_tests "--gtest_filter=ChartFrame.*")
endif()
set_tests_properties("ChartFrame.*" PROPERTIES ENVIRONMENT "${_uilib_env}")
