# Copies the resource folders of the repository beside the built program
# (${TRELVIK_BIN_DIR}/<folder>), so that the program finds them as it does
# after installation. Every file is copied again when it changes; files added
# to a folder are picked up by the glob check at build time.

set(TRELVIK_RESOURCE_FOLDERS sql xsl template export graphics)

set(_trelvik_resource_outputs "")
foreach(_folder IN LISTS TRELVIK_RESOURCE_FOLDERS)
  set(_src_dir "${PROJECT_SOURCE_DIR}/${_folder}")
  if(NOT IS_DIRECTORY "${_src_dir}")
    continue()
  endif()
  file(GLOB_RECURSE _files LIST_DIRECTORIES false CONFIGURE_DEPENDS "${_src_dir}/*")
  foreach(_file IN LISTS _files)
    file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}" "${_file}")
    set(_out "${TRELVIK_BIN_DIR}/${_rel}")
    add_custom_command(
      OUTPUT "${_out}"
      COMMAND ${CMAKE_COMMAND} -E copy "${_file}" "${_out}"
      DEPENDS "${_file}"
      COMMENT "Copying ${_rel}"
      VERBATIM)
    list(APPEND _trelvik_resource_outputs "${_out}")
  endforeach()
endforeach()

# A resource folder that appears later is found by the next configuration
# (scripts/test.sh and scripts/run.sh always configure before they build).
add_custom_target(trelvik_resources ALL DEPENDS ${_trelvik_resource_outputs})

# The installed layout is the build's: the program and its resource folders
# side by side in one folder under the prefix.
set(TRELVIK_INSTALL_DIR "lib/trelvik" CACHE STRING
  "Folder of the installed program and its resource folders, relative to the prefix")
foreach(_folder IN LISTS TRELVIK_RESOURCE_FOLDERS)
  if(IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${_folder}")
    install(DIRECTORY "${PROJECT_SOURCE_DIR}/${_folder}" DESTINATION "${TRELVIK_INSTALL_DIR}" COMPONENT resources)
  endif()
endforeach()
foreach(_program trelvik trelvik-firstdb)
  if(TARGET ${_program})
    install(TARGETS ${_program} RUNTIME DESTINATION "${TRELVIK_INSTALL_DIR}" COMPONENT program)
  endif()
endforeach()
