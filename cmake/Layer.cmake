# A layer is one static library made of every source in its folder and its
# topic folders. PUBLIC_HEADERS, where given, are the only headers of the
# layer that other layers may include; without it every header is public.
# TOPICS, where given, orders the layer's folders, lowest first: a level is
# one folder or several joined by commas ("ekasui,kvlp"), "." the layer's
# own folder. A source includes only its own folder and lower levels.
function(trelvik_layer name)
  cmake_parse_arguments(L "" "" "DEPENDS;PRIVATE_DEPENDS;PUBLIC_HEADERS;TOPICS" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB_RECURSE _headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(${name} STATIC ${_sources} ${_headers})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${L_DEPENDS} PRIVATE ${L_PRIVATE_DEPENDS})
  trelvik_layer_rules(${name} DEPENDS ${L_DEPENDS} PUBLIC_HEADERS ${L_PUBLIC_HEADERS} TOPICS ${L_TOPICS})
endfunction()

# Records what a layer may include of the others: the layers it depends on
# (other targets are ignored), its own public headers, paths from the
# project's root, and the order of its folders. The test "LayerIncludes"
# holds every source to them.
function(trelvik_layer_rules name)
  cmake_parse_arguments(R "" "" "DEPENDS;PUBLIC_HEADERS;TOPICS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY TRELVIK_LAYERS ${name})
  set_property(GLOBAL PROPERTY TRELVIK_LAYER_DEPENDS_${name} ${R_DEPENDS})
  set(_public "")
  foreach(_header IN LISTS R_PUBLIC_HEADERS)
    if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${name}/${_header}")
      message(FATAL_ERROR "${name}: the public header ${_header} does not exist")
    endif()
    list(APPEND _public "${name}/${_header}")
  endforeach()
  set_property(GLOBAL PROPERTY TRELVIK_LAYER_PUBLIC_${name} ${_public})
  foreach(_level IN LISTS R_TOPICS)
    string(REPLACE "," ";" _folders "${_level}")
    foreach(_folder IN LISTS _folders)
      if(NOT IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${name}/${_folder}")
        message(FATAL_ERROR "${name}: the topic folder ${_folder} does not exist")
      endif()
    endforeach()
  endforeach()
  set_property(GLOBAL PROPERTY TRELVIK_LAYER_TOPICS_${name} "${R_TOPICS}")
endfunction()

# Writes the recorded rules where the include check (and the doc check,
# tests/CMakeLists.txt) reads them and registers the include check, with a
# test that shows it catches a fault of each kind. UNLAYERED names the
# folders of the root whose sources no layer rule holds (the tests, the
# benchmarks); any other folder with sources must be a layer.
function(trelvik_layer_include_tests)
  cmake_parse_arguments(I "" "" "UNLAYERED" ${ARGN})
  get_property(_layers GLOBAL PROPERTY TRELVIK_LAYERS)
  set(_text "set(LAYERS ${_layers})\nset(UNLAYERED ${I_UNLAYERED})\n")
  foreach(_layer IN LISTS _layers)
    get_property(_depends GLOBAL PROPERTY TRELVIK_LAYER_DEPENDS_${_layer})
    get_property(_public GLOBAL PROPERTY TRELVIK_LAYER_PUBLIC_${_layer})
    get_property(_topics GLOBAL PROPERTY TRELVIK_LAYER_TOPICS_${_layer})
    string(APPEND _text "set(DEPENDS_${_layer} ${_depends})\nset(PUBLIC_${_layer} ${_public})\n"
      "set(TOPICS_${_layer} \"${_topics}\")\n")
  endforeach()
  set(_rules "${CMAKE_BINARY_DIR}/layer-rules.cmake")
  file(WRITE "${_rules}" "${_text}")
  set_property(GLOBAL PROPERTY TRELVIK_LAYER_RULES_FILE "${_rules}")
  set(_check "${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake")
  add_test(NAME LayerIncludes COMMAND "${CMAKE_COMMAND}" "-DRULES=${_rules}"
    "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" -P "${_check}")
  set(_fixture "${PROJECT_SOURCE_DIR}/tests/layerrules")
  add_test(NAME LayerIncludesFaults COMMAND "${CMAKE_COMMAND}" "-DRULES=${_fixture}/rules.cmake"
    "-DSOURCE_DIR=${_fixture}" -P "${_check}")
  set_tests_properties(LayerIncludes LayerIncludesFaults PROPERTIES LABELS quick TIMEOUT ${TRELVIK_TEST_TIMEOUT})
  # The fixture's faults in the order the check finds them; the message may
  # break a line at any blank.
  set(_expected
    "lower/a/angle\\.cpp includes <lower/b/b\\.h>, which runs up from a to b"
    "lower/a/relative\\.cpp includes \"\\.\\./b/b\\.h\" \\(lower/b/b\\.h\\), which runs up from a to b"
    "lower/a/up\\.hpp includes \"lower/b/b\\.h\", which runs up from a to b"
    "lower/a/up\\.inl includes \"lower/a/\\.\\./b/b\\.h\" \\(lower/b/b\\.h\\), which runs up from a to b"
    "lower/cross\\.cc includes \"lower/\\.\\./upper/upper\\.h\" \\(upper/upper\\.h\\): lower does not depend on upper"
    "lower/dot\\.cxx includes \"\\./upper/upper\\.h\" \\(upper/upper\\.h\\): lower does not depend on upper"
    "lower/lower\\.cpp includes \"upper/upper\\.h\": lower does not depend on upper"
    "lower/stray/stray\\.h sits in stray, a folder the order of lower does not name"
    "lower/tested\\.cpp includes \"checks/check\\.h\", a source of checks, which no layer includes"
    "lower/top/top\\.cpp includes \"lower/a/a\\.h\": top and a are on one level"
    "lower/top/top\\.cpp includes \"lower/b/b\\.h\", which runs up from top to b"
    "upper/angle\\.cpp includes <lower/internal\\.h>, internal to lower"
    "upper/upper\\.cpp includes \"lower/internal\\.h\", internal to lower"
    "loose/loose\\.cpp sits in loose, which is neither a layer nor named unlayered")
  list(JOIN _expected ".*" _pattern)
  string(REPLACE " " "[ \n]+" _pattern "${_pattern}")
  set_tests_properties(LayerIncludesFaults PROPERTIES PASS_REGULAR_EXPRESSION "${_pattern}")
endfunction()

# One test executable per layer, from every source in tests/<layer>/, its
# suites registered by trelvik_test_suites (cmake/TestSuites.cmake) with
# the GROUPS, ALONE, DATABASE and DATABASE_ALL given here.
function(trelvik_layer_tests layer)
  cmake_parse_arguments(T "DATABASE_ALL" "" "DEPENDS;GROUPS;ALONE;DATABASE" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cpp")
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
    GROUPS ${T_GROUPS} ALONE ${T_ALONE} DATABASE ${T_DATABASE} ${_all})
endfunction()

# Unity builds: the sources of each target named are compiled together in
# batches, so that the large headers they share are parsed once a batch.
# OFF builds file by file, which shows that each file includes what it uses.
option(TRELVIK_UNITY_BUILD "Compile the layers and the tests in batches of sources" ON)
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
