# Puts the vxm producer's lines of the built loader dictionary at the front of
# an MLT dictionary, once. The loader takes the first line that matches and
# tries its producers in order, and MLT's own dictionary ends in a catch-all.
# A pattern MLT names producers for too (Lottie's *.json) keeps one line, vxm
# first, then the dictionary's producers for it: MLT reads the dictionary as
# properties, where a later line of a pattern replaces an earlier one.
#
# cmake -DVXM_BUILT_DICT=... -DVXM_INSTALLED_DICT=... [-DVXM_SOURCE_DICT=...] -P InstallLoaderEntries.cmake
#
# VXM_SOURCE_DICT is the dictionary to start from (default: the installed one
# itself); the result is written to VXM_INSTALLED_DICT. Every line it adds or
# changes is printed.
file(STRINGS "${VXM_BUILT_DICT}" entries REGEX "^[^=]+=vxm(,.*)?$")
if(NOT DEFINED VXM_SOURCE_DICT OR VXM_SOURCE_DICT STREQUAL "")
  set(VXM_SOURCE_DICT "${VXM_INSTALLED_DICT}")
endif()
if(NOT EXISTS "${VXM_SOURCE_DICT}")
  message(FATAL_ERROR "No MLT loader dictionary at ${VXM_SOURCE_DICT}")
endif()
file(STRINGS "${VXM_SOURCE_DICT}" installed)
set(front "")
set(changes "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "=.*" "" pattern "${entry}")
  set(line "${entry}")
  set(kept "")
  set(before "")
  foreach(old IN LISTS installed)
    string(REGEX REPLACE "=.*" "" old_pattern "${old}")
    if(old_pattern STREQUAL pattern)
      set(before "${old}")
      # The dictionary's producers for the pattern, after vxm and without it.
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
  if(before STREQUAL "")
    list(APPEND changes "  adds ${line}")
  elseif(NOT before STREQUAL line)
    list(APPEND changes "  ${before} becomes ${line}")
  endif()
endforeach()
string(REPLACE ";" "\n" rest "${installed}")
set(updated "${front}${rest}\n")
set(current "")
if(EXISTS "${VXM_INSTALLED_DICT}")
  file(READ "${VXM_INSTALLED_DICT}" current)
endif()
if(updated STREQUAL current)
  message(STATUS "Up-to-date: ${VXM_INSTALLED_DICT}")
else()
  if(changes STREQUAL "")
    set(said "  its vxm lines move to the front")
  else()
    string(REPLACE ";" "\n" said "${changes}")
  endif()
  message(STATUS "Writing MLT's loader dictionary ${VXM_INSTALLED_DICT}, with the vxm producer's lines at its front:\n${said}")
  file(WRITE "${VXM_INSTALLED_DICT}" "${updated}")
endif()
