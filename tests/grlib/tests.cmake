# The suites that read the database are named Db*.
trelvik_layer_tests(grlib DATABASE "Db*")
# Compiled alone, so that no other source of its batch brings in what it
# checks the faces keep out.
set_source_files_properties("${CMAKE_CURRENT_SOURCE_DIR}/grlib/databaseface_check.cpp" PROPERTIES
  SKIP_UNITY_BUILD_INCLUSION ON)
