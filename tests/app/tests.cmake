# The program's tests: its start-up pieces in process, and the built program
# run as a child process under the X display of the test run.
find_package(X11 REQUIRED)
file(GLOB_RECURSE _app_test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp")
# The main window's questions are answered by the user-interface tests' hook.
add_executable(app_tests ${_app_test_sources} "${CMAKE_CURRENT_SOURCE_DIR}/uilib/ui_test_support.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/uilib/grid_test_support.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/uilib/real_input.cpp")
target_link_libraries(app_tests PRIVATE app testcommon X11::X11 X11::Xtst GTest::gtest GTest::gmock)
target_include_directories(app_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_compile_definitions(app_tests PRIVATE TRELVIK_PROGRAM="$<TARGET_FILE:trelvik>"
  TRELVIK_FIRSTDB="$<TARGET_FILE:trelvik-firstdb>"
  TRELVIK_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts" TRELVIK_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
add_dependencies(app_tests trelvik trelvik-firstdb dblib_clerk)
set_target_properties(app_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${TRELVIK_BIN_DIR}")
# The import command tests build ZIP packages; the update check tests read
# descriptions with libxml2.
find_package(PkgConfig REQUIRED)
pkg_check_modules(APP_TEST_LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(LibXml2 REQUIRED)
target_link_libraries(app_tests PRIVATE PkgConfig::APP_TEST_LIBZIP LibXml2::LibXml2)
set(_app_env "TRELVIK_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/app/data")
# The tests that press keys and click through the X server run on an X server
# of their own (below): windows of tests running beside them would take the input.
string(JOIN ":" _real_input "MainWindow.FindThroughTheKeyOrTheMenuAndTheButtonMovesTheCursor"
  "MainWindow.TheRowEditorStoresTheTextStillBeingTypedIntoACell"
  "ImportCommands.TheClerkCancelsTheCsvImportsWaitForADirectionAPackageHolds")
# The suites that need the local server, a passport database or the display.
# The creations on a disk too small for the database have the local server
# alone: the server writes a database onto a disk that fills. (The restores of
# a backup cut short share it: the program sends a backup through the
# service's input, and the server reads no file of it.)
set(_full_disks "FirstDatabase.NothingHalfMadeIsLeftOrAdopted"
  "Lifecycle.CreatingOnAFullDiskLeavesNoFileAndTheWindowOnItsDatabase")
# The two tests of the lifecycle suite that renew the transaction command by
# command ask the server the most: entries of their own, so that the suite's
# entry stays far within the timeout on a slow server and a busy machine.
set(_long_lifecycle "Lifecycle.EveryCommandThatRenewsTheTransactionHasTheDistanceSectionsReadAgain"
  "Lifecycle.ARoadAnotherClerkChangedAroundACommandThatRenewsTheTransactionIsShownOrToldWithoutSql")
trelvik_test_suites(app_tests ENVIRONMENT "${_app_env}" GROUPS ${_long_lifecycle} OWN "${_real_input}" ALONE ${_full_disks}
  DATABASE "AllStatements.*" "Links/GridTemplates.*" "LinkedGridsOnADatabase.*" "Edits/ChildLinkEdit.*" "ImportCommands.*"
  "ReportCommands.*" "MainWindow.*" "Lifecycle.*" "FirstDatabase.*" "DatabaseChecks.*" "Program.*"
  "ProgramWithoutDisplay.*" "UpdateQuestions.*")
trelvik_test_on_own_display(app_tests "${_real_input}" 1920x1080 ENVIRONMENT "${_app_env}")
