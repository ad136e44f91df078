# cmake --install's last step: writes PREFIX/share/importer-vexel/install-manifest.cmake,
# the list of everything this install put under the prefix (the MLT step's
# links and dictionary among it) and what it changed in MLT's dictionary, for
# uninstall.cmake beside it.
# Paths below a relative --prefix are taken from the folder the install runs
# in, as the install's own files are.
execute_process(COMMAND pwd OUTPUT_VARIABLE vxm_here OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(vxm_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE BASE_DIR "${vxm_here}")
set(vxm_manifest "$ENV{DESTDIR}${vxm_prefix}/share/importer-vexel/install-manifest.cmake")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${vxm_manifest}")
set(vxm_files "")
string(LENGTH "$ENV{DESTDIR}" vxm_destdir_length)
foreach(vxm_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  # The list names files below DESTDIR; the uninstall runs where they land.
  if(vxm_destdir_length GREATER 0)
    string(FIND "${vxm_file}" "$ENV{DESTDIR}" vxm_at)
    if(vxm_at EQUAL 0)
      string(SUBSTRING "${vxm_file}" ${vxm_destdir_length} -1 vxm_file)
    endif()
  endif()
  get_filename_component(vxm_file "${vxm_file}" ABSOLUTE BASE_DIR "${vxm_here}")
  list(APPEND vxm_files "${vxm_file}")
endforeach()
list(REMOVE_DUPLICATES vxm_files)
list(JOIN vxm_files "\"\n  \"" vxm_list)
foreach(vxm_name VXM_UNINSTALL_DICT VXM_UNINSTALL_DICT_SAVED VXM_UNINSTALL_DICT_SHA256)
  if(NOT DEFINED ${vxm_name})
    set(${vxm_name} "")
  endif()
endforeach()
message(STATUS "Installing: ${vxm_manifest}")
file(WRITE "${vxm_manifest}" "# What cmake --install put under ${vxm_prefix}, for uninstall.cmake.
set(VXM_UNINSTALL_PREFIX \"${vxm_prefix}\")
set(VXM_UNINSTALL_FILES
  \"${vxm_list}\")
set(VXM_UNINSTALL_DICT \"${VXM_UNINSTALL_DICT}\")
set(VXM_UNINSTALL_DICT_SAVED \"${VXM_UNINSTALL_DICT_SAVED}\")
set(VXM_UNINSTALL_DICT_SHA256 \"${VXM_UNINSTALL_DICT_SHA256}\")
")
message(STATUS "Uninstall: cmake -P ${vxm_prefix}/share/importer-vexel/uninstall.cmake")
