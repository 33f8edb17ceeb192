# The file an entry of the test run writes its results to: its name made fit
# for a file name, with a checksum of the whole name where it is long.
function(trelvik_test_results_file out folder name)
  string(REGEX REPLACE "[^A-Za-z0-9_.-]+" "_" _file "${name}")
  string(LENGTH "${_file}" _length)
  if(_length GREATER 80)
    string(SUBSTRING "${_file}" 0 80 _file)
    string(MD5 _sum "${name}")
    string(SUBSTRING "${_sum}" 0 8 _sum)
    string(APPEND _file "-${_sum}")
  endif()
  set(${out} "${folder}/${_file}.xml" PARENT_SCOPE)
endfunction()
