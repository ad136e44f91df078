# Removes what cmake --install put under its prefix, by the list the install
# wrote beside this script (install-manifest.cmake), and the folders that are
# left empty then; puts MLT's loader dictionary back as it was where the
# install changed it:
#
#   cmake -P PREFIX/share/importer-vexel/uninstall.cmake      (sudo for /usr)
#
# The dictionary comes back byte for byte when it is still the one the
# install wrote; otherwise (an update of MLT wrote it since) only vxm is taken
# out of its lines.
cmake_minimum_required(VERSION 3.21)
include("${CMAKE_CURRENT_LIST_DIR}/install-manifest.cmake")

if(NOT "${VXM_UNINSTALL_DICT}" STREQUAL "" AND EXISTS "${VXM_UNINSTALL_DICT}")
  file(SHA256 "${VXM_UNINSTALL_DICT}" now)
  if(now STREQUAL VXM_UNINSTALL_DICT_SHA256 AND NOT "${VXM_UNINSTALL_DICT_SAVED}" STREQUAL ""
     AND EXISTS "${VXM_UNINSTALL_DICT_SAVED}")
    file(COPY_FILE "${VXM_UNINSTALL_DICT_SAVED}" "${VXM_UNINSTALL_DICT}")
    message(STATUS "Put back: ${VXM_UNINSTALL_DICT}")
  else()
    file(STRINGS "${VXM_UNINSTALL_DICT}" lines)
    set(kept "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^([^=]+)=(.*)$")
        set(pattern "${CMAKE_MATCH_1}")
        string(REPLACE "," ";" producers "${CMAKE_MATCH_2}")
        if("vxm" IN_LIST producers)
          list(REMOVE_ITEM producers vxm "")
          if(producers STREQUAL "")
            continue()
          endif()
          list(JOIN producers "," others)
          set(line "${pattern}=${others}")
        endif()
      endif()
      string(APPEND kept "${line}\n")
    endforeach()
    file(WRITE "${VXM_UNINSTALL_DICT}" "${kept}")
    message(STATUS "Took vxm out of: ${VXM_UNINSTALL_DICT}")
  endif()
endif()

set(folders "")
foreach(path IN LISTS VXM_UNINSTALL_FILES)
  if(IS_SYMLINK "${path}" OR (EXISTS "${path}" AND NOT IS_DIRECTORY "${path}"))
    file(REMOVE "${path}")
    message(STATUS "Removed: ${path}")
  endif()
  get_filename_component(folder "${path}" DIRECTORY)
  list(APPEND folders "${folder}")
endforeach()

# Empty folders up to the prefix, deepest first.
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  while(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}" AND NOT folder STREQUAL VXM_UNINSTALL_PREFIX)
    string(FIND "${folder}" "${VXM_UNINSTALL_PREFIX}/" inside)
    file(GLOB children LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
    if(NOT inside EQUAL 0 OR NOT children STREQUAL "")
      break()
    endif()
    file(REMOVE_RECURSE "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
