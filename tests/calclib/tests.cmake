trelvik_layer_tests(calclib)
# The ride-file helpers of the z7flib tests, and their allocation counter.
target_sources(calclib_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/z7flib/z7support.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/z7flib/alloccounter.cpp")
