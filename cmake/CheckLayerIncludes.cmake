# Holds every source of every layer to the layers' rules (RULES, written by
# trelvik_layer_include_tests): a layer includes only the layers it depends
# on, directly or through others, and of a layer that names its public
# headers only those; within a layer that orders its folders (TOPICS_<layer>,
# lowest first, a level of several folders joined by commas, "." the layer's
# own folder), a source includes its own folder and lower levels only, and
# every source sits in a folder the order names. No layer includes a source
# of UNLAYERED (tests, benchmarks, fuzz targets), whose own sources are not
# held. An include is held as the compiler finds it: one in quotes names a
# file beside the source when there is one ("../coderows/x.h"), else a path
# from the root, as one in angle brackets does (<calclib/coderows/x.h>); "."
# and ".." inside the path are taken out ("./calclib/x.h",
# "calclib/kernels/../coderows/x.h"). Every kind of C++ file is read (SOURCE_KINDS). A
# folder of the root with sources is a layer or one of UNLAYERED; a build
# folder (it holds CMakeCache.txt) is passed over.
#   cmake -DRULES=<file> -DSOURCE_DIR=<root> -P CheckLayerIncludes.cmake
cmake_minimum_required(VERSION 3.25)
include("${RULES}")

# What each layer may include: itself and everything it depends on.
foreach(_layer IN LISTS LAYERS)
  set(_reach "")
  set(_todo ${DEPENDS_${_layer}})
  while(_todo)
    list(POP_FRONT _todo _next)
    if(_next IN_LIST LAYERS AND NOT _next IN_LIST _reach)
      list(APPEND _reach ${_next})
      list(APPEND _todo ${DEPENDS_${_next}})
    endif()
  endwhile()
  set(REACH_${_layer} ${_reach})
endforeach()

# The endings of C++ sources and headers.
set(SOURCE_KINDS h hh hpp hxx h++ H inl ipp tcc tpp cpp cc cxx c++ C)

# Every C++ file under the folder, sorted.
function(cxx_files folder out)
  set(_patterns "")
  foreach(_kind IN LISTS SOURCE_KINDS)
    list(APPEND _patterns "${folder}/*.${_kind}")
  endforeach()
  file(GLOB_RECURSE _found ${_patterns})
  list(SORT _found)
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# The folder of a path within a layer: "." for the layer's own folder.
function(topic_folder path out)
  if(path MATCHES "^[^/]+/([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "." PARENT_SCOPE)
  endif()
endfunction()

set(_faults "")
foreach(_layer IN LISTS LAYERS)
  # LEVEL_<folder>: the folder's place in the layer's order.
  set(_level 0)
  foreach(_folders IN LISTS TOPICS_${_layer})
    string(REPLACE "," ";" _folders "${_folders}")
    foreach(_folder IN LISTS _folders)
      set(LEVEL_${_layer}_${_folder} ${_level})
    endforeach()
    math(EXPR _level "${_level} + 1")
  endforeach()
  cxx_files("${SOURCE_DIR}/${_layer}" _files)
  foreach(_file IN LISTS _files)
    file(RELATIVE_PATH _name "${SOURCE_DIR}" "${_file}")
    topic_folder("${_name}" _from)
    if(TOPICS_${_layer} AND NOT DEFINED LEVEL_${_layer}_${_from})
      string(APPEND _faults "${_name} sits in ${_from}, a folder the order of ${_layer} does not name\n")
      continue()
    endif()
    get_filename_component(_dir "${_file}" DIRECTORY)
    file(STRINGS "${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*(\"[^\"]+\"|<[^>]+>)")
    foreach(_line IN LISTS _lines)
      string(REGEX MATCH "(\"([^\"]+)\"|<([^>]+)>)" _ "${_line}")
      set(_shown "${CMAKE_MATCH_1}")
      set(_path "${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
      if(NOT CMAKE_MATCH_2 STREQUAL "" AND EXISTS "${_dir}/${_path}" AND NOT IS_DIRECTORY "${_dir}/${_path}")
        # The file beside the source, by its path from the root.
        cmake_path(ABSOLUTE_PATH _path BASE_DIRECTORY "${_dir}" NORMALIZE OUTPUT_VARIABLE _found)
        cmake_path(RELATIVE_PATH _found BASE_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE _resolved)
      else()
        cmake_path(SET _resolved NORMALIZE "${_path}")
      endif()
      if(NOT _resolved STREQUAL _path)
        string(APPEND _shown " (${_resolved})")
      endif()
      set(_path "${_resolved}")
      # A path outside the root, or a header named alone, is none of ours.
      if(NOT _path MATCHES "/" OR _path MATCHES "^\\.\\./")
        continue()
      endif()
      string(REGEX MATCH "^[^/]+" _other "${_path}")
      if(_other STREQUAL _layer AND TOPICS_${_layer})
        topic_folder("${_path}" _to)
        if(_to STREQUAL _from)
          continue()
        elseif(NOT DEFINED LEVEL_${_layer}_${_to})
          string(APPEND _faults "${_name} includes ${_shown} from ${_to}, a folder the order of ${_layer} does not name\n")
        elseif(LEVEL_${_layer}_${_to} EQUAL LEVEL_${_layer}_${_from})
          string(APPEND _faults "${_name} includes ${_shown}: ${_from} and ${_to} are on one level\n")
        elseif(LEVEL_${_layer}_${_to} GREATER LEVEL_${_layer}_${_from})
          string(APPEND _faults "${_name} includes ${_shown}, which runs up from ${_from} to ${_to}\n")
        endif()
        continue()
      endif()
      if(_other IN_LIST UNLAYERED)
        string(APPEND _faults "${_name} includes ${_shown}, a source of ${_other}, which no layer includes\n")
        continue()
      endif()
      if(_other STREQUAL _layer OR NOT _other IN_LIST LAYERS)
        continue()
      endif()
      if(NOT _other IN_LIST REACH_${_layer})
        string(APPEND _faults "${_name} includes ${_shown}: ${_layer} does not depend on ${_other}\n")
      elseif(PUBLIC_${_other} AND NOT _path IN_LIST PUBLIC_${_other})
        string(APPEND _faults "${_name} includes ${_shown}, internal to ${_other}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

# Every folder of the root with sources is held or named as not held.
file(GLOB _folders LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
list(SORT _folders)
foreach(_folder IN LISTS _folders)
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${_folder}" OR _folder MATCHES "^\\." OR _folder IN_LIST LAYERS
     OR _folder IN_LIST UNLAYERED OR EXISTS "${SOURCE_DIR}/${_folder}/CMakeCache.txt")
    continue()
  endif()
  cxx_files("${SOURCE_DIR}/${_folder}" _files)
  if(_files)
    list(GET _files 0 _file)
    file(RELATIVE_PATH _name "${SOURCE_DIR}" "${_file}")
    string(APPEND _faults "${_name} sits in ${_folder}, which is neither a layer nor named unlayered\n")
  endif()
endforeach()

if(_faults)
  message(FATAL_ERROR "Includes across the layers that their rules do not allow:\n${_faults}")
endif()
list(LENGTH LAYERS _count)
message(STATUS "The includes of ${_count} layers keep to their rules")
