# The user-interface tests start the toolkit themselves, so they have a main
# of their own; the shared support files come from testcommon.
# The chart frame test shows the grlib tests' chart, made from a passport database.
file(GLOB _uilib_test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/uilib/*.cpp")
add_executable(uilib_tests ${_uilib_test_sources} "${CMAKE_CURRENT_SOURCE_DIR}/grlib/chart_fixture.cpp")
target_link_libraries(uilib_tests PRIVATE uilib grlib testcommon GTest::gtest GTest::gmock)
target_include_directories(uilib_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_precompile_headers(uilib_tests PRIVATE <wx/wx.h> <gtest/gtest.h>)
set_target_properties(uilib_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${TRELVIK_BIN_DIR}")
# The import dialog's tests share one passport database in one process.
set(_uilib_grouped "EKASUIImportDialog.*")
gtest_discover_tests(uilib_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "-${_uilib_grouped}"
  PROPERTIES ENVIRONMENT "TRELVIK_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/uilib/data")
add_test(NAME "${_uilib_grouped}" COMMAND uilib_tests "--gtest_filter=${_uilib_grouped}")
set_tests_properties("${_uilib_grouped}" PROPERTIES
  ENVIRONMENT "TRELVIK_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/uilib/data")
