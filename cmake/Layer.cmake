# A layer is one static library made of every source in its folder.
function(trelvik_layer name)
  cmake_parse_arguments(L "" "" "DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB _headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(${name} STATIC ${_sources} ${_headers})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${L_DEPENDS} PRIVATE ${L_PRIVATE_DEPENDS})
endfunction()

# One test executable per layer, from every source in tests/<layer>/.
# GROUPS names gtest filters whose tests run together as one CTest entry
# (suites that share an expensive fixture within one process).
function(trelvik_layer_tests layer)
  cmake_parse_arguments(T "" "" "DEPENDS;GROUPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cpp")
  set(_exe ${layer}_tests)
  set(_env "TRELVIK_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/${layer}/data")
  add_executable(${_exe} ${_sources})
  target_link_libraries(${_exe} PRIVATE ${layer} testcommon ${T_DEPENDS} GTest::gtest GTest::gmock)
  target_include_directories(${_exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  set_target_properties(${_exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${TRELVIK_BIN_DIR}")
  if(T_GROUPS)
    string(JOIN ":" _grouped ${T_GROUPS})
    gtest_discover_tests(${_exe} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${_grouped}"
      PROPERTIES ENVIRONMENT "${_env}")
    foreach(_group IN LISTS T_GROUPS)
      add_test(NAME "${_group}" COMMAND ${_exe} "--gtest_filter=${_group}")
      set_tests_properties("${_group}" PROPERTIES ENVIRONMENT "${_env}")
    endforeach()
  else()
    gtest_discover_tests(${_exe} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${_env}")
  endif()
endfunction()
