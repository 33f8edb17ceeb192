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

# Unity builds: the sources of each target named are compiled together in
# batches, so that the large headers they share are parsed once a batch.
# OFF builds file by file, which shows that each file includes what it uses.
option(TRELVIK_UNITY_BUILD "Compile the tests and the upper layers in batches of sources" ON)
set(TRELVIK_UNITY_BATCH_SIZE 16 CACHE STRING "Sources in one batch of a library")
set(TRELVIK_UNITY_TEST_BATCH_SIZE 16 CACHE STRING "Sources in one batch of a test executable")
# trelvik_unity_build(<target>... [BATCH_SIZE <n>]): TRELVIK_UNITY_BATCH_SIZE
# unless BATCH_SIZE says otherwise.
function(trelvik_unity_build)
  cmake_parse_arguments(U "" "BATCH_SIZE" "" ${ARGN})
  if(NOT TRELVIK_UNITY_BUILD)
    return()
  endif()
  if(NOT DEFINED U_BATCH_SIZE)
    set(U_BATCH_SIZE ${TRELVIK_UNITY_BATCH_SIZE})
  endif()
  foreach(_target IN LISTS U_UNPARSED_ARGUMENTS)
    if(TARGET ${_target})
      set_target_properties(${_target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${U_BATCH_SIZE})
      # GCC takes a source included into a batch for a header and warns about
      # each class whose base is in that source's anonymous namespace.
      target_compile_options(${_target} PRIVATE -Wno-subobject-linkage)
    endif()
  endforeach()
endfunction()
