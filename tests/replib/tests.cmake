# The suites that build reports or run command files on a passport database
# are named Database*; the tests read what the library wrote with libxml2.
find_package(LibXml2 REQUIRED)
trelvik_layer_tests(replib DEPENDS LibXml2::LibXml2 DATABASE "Database*")
# The installed layout is checked by installing the resources into a
# temporary prefix.
target_compile_definitions(replib_tests PRIVATE TRELVIK_CMAKE="${CMAKE_COMMAND}"
  TRELVIK_BUILD_DIR="${CMAKE_BINARY_DIR}" TRELVIK_INSTALL_DIR="${TRELVIK_INSTALL_DIR}")
# The way passport is built on a way that the EKASUI import tool brought in.
target_compile_definitions(replib_tests PRIVATE TRELVIK_EKASUI_IMPORT="$<TARGET_FILE:ekasui_import>")
add_dependencies(replib_tests ekasui_import)
