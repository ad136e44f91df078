# Puts the vxm producer's lines of the built loader dictionary at the front of
# the installed MLT's dictionary, once. The loader takes the first line that
# matches and tries its producers in order, and MLT's own dictionary ends in a
# catch-all. A pattern MLT names producers for too (Lottie's *.json) keeps one
# line, vxm first, then the installed dictionary's producers for it: MLT reads
# the dictionary as properties, where a later line of a pattern replaces an
# earlier one.
#
# cmake -DVXM_BUILT_DICT=... -DVXM_INSTALLED_DICT=... -P InstallLoaderEntries.cmake
file(STRINGS "${VXM_BUILT_DICT}" entries REGEX "^[^=]+=vxm(,.*)?$")
if(NOT EXISTS "${VXM_INSTALLED_DICT}")
  message(STATUS "No MLT loader dictionary at ${VXM_INSTALLED_DICT}: melt finds the producer only as vxm:FILE")
  return()
endif()
file(STRINGS "${VXM_INSTALLED_DICT}" installed)
set(front "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "=.*" "" pattern "${entry}")
  set(line "${entry}")
  set(kept "")
  foreach(old IN LISTS installed)
    string(REGEX REPLACE "=.*" "" old_pattern "${old}")
    if(old_pattern STREQUAL pattern)
      # The installed producers for the pattern, after vxm and without it.
      string(REGEX REPLACE "^[^=]*=" "" producers "${old}")
      string(REPLACE "," ";" producers "${producers}")
      list(REMOVE_ITEM producers vxm "")
      list(JOIN producers "," others)
      set(line "${pattern}=vxm")
      if(NOT others STREQUAL "")
        string(APPEND line ",${others}")
      endif()
    else()
      list(APPEND kept "${old}")
    endif()
  endforeach()
  set(installed "${kept}")
  string(APPEND front "${line}\n")
endforeach()
string(REPLACE ";" "\n" rest "${installed}")
set(updated "${front}${rest}\n")
file(READ "${VXM_INSTALLED_DICT}" current)
if(updated STREQUAL current)
  message(STATUS "Up-to-date: ${VXM_INSTALLED_DICT}")
else()
  message(STATUS "Adding to ${VXM_INSTALLED_DICT}: ${entries}")
  file(WRITE "${VXM_INSTALLED_DICT}" "${updated}")
endif()
