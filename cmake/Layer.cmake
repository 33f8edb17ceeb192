# A layer is one static library made of every source in its folder.
function(trelvik_layer name)
  cmake_parse_arguments(L "" "" "DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB _headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(${name} STATIC ${_sources} ${_headers})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${L_DEPENDS} PRIVATE ${L_PRIVATE_DEPENDS})
endfunction()

# One test executable per layer, from every source in tests/<layer>/, its
# suites registered by trelvik_test_suites (cmake/TestSuites.cmake) with
# the GROUPS, DATABASE and DATABASE_ALL given here.
function(trelvik_layer_tests layer)
  cmake_parse_arguments(T "DATABASE_ALL" "" "DEPENDS;GROUPS;DATABASE" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cpp")
  set(_exe ${layer}_tests)
  add_executable(${_exe} ${_sources})
  target_link_libraries(${_exe} PRIVATE ${layer} testcommon ${T_DEPENDS} GTest::gtest GTest::gmock)
  target_include_directories(${_exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  set_target_properties(${_exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${TRELVIK_BIN_DIR}")
  set(_all "")
  if(T_DATABASE_ALL)
    set(_all DATABASE_ALL)
  endif()
  trelvik_test_suites(${_exe} ENVIRONMENT "TRELVIK_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/${layer}/data"
    GROUPS ${T_GROUPS} DATABASE ${T_DATABASE} ${_all})
endfunction()
