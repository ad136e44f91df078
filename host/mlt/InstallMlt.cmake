# cmake --install's last step for the vxm producer, after its files are in
# place: puts it in MLT's reach. The install sets
#   VXM_BUILT_DICT          the build's loader dictionary
#   VXM_SYSTEM_MLT_MODULES  the modules folder of the MLT the build was configured with
#   VXM_SYSTEM_MLT_DATA     its data folder
#   VXM_MLT_MODULES_REL     MLT's modules folder relative to the prefix (lib/<triplet>/mlt-7)
#   VXM_MLT_DATA_REL        its data folder relative to the prefix (share/mlt-7)
#   VXM_LOADER_ENTRIES      InstallLoaderEntries.cmake
#
# - Beside an MLT installed under the prefix (its libmltcore.so there; with
#   --prefix /usr, Debian's): MLT 7 reads one loader dictionary and offers no
#   folder for other packages' lines, so the vxm lines go to the front of
#   that dictionary. The dictionary as it was is kept in
#   PREFIX/share/importer-vexel/ for the uninstall, and every changed line is
#   printed.
# - Under any other prefix (~/.local): MLT takes one repository and one data
#   folder, so the prefix's MLT folders become a pair of their own, as the
#   build's: links to every module and data file of the MLT the build was
#   configured with, the producer, and a loader dictionary made from MLT's.
#   MLT_REPOSITORY and MLT_DATA name them; the line that sets both is printed.
# - With DESTDIR (a package being made) neither: the package's scripts add
#   the printed lines.
#
# Sets VXM_UNINSTALL_DICT, VXM_UNINSTALL_DICT_SAVED and
# VXM_UNINSTALL_DICT_SHA256 for the uninstall, and adds what it makes to
# CMAKE_INSTALL_MANIFEST_FILES.
# A relative --prefix is taken from the folder the install runs in, as the
# install's own files are.
execute_process(COMMAND pwd OUTPUT_VARIABLE here OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE BASE_DIR "${here}")
set(modules "${prefix}/${VXM_MLT_MODULES_REL}")
set(data "${prefix}/${VXM_MLT_DATA_REL}")
set(ours "${prefix}/share/importer-vexel")
file(STRINGS "${VXM_BUILT_DICT}" vxm_lines REGEX "^[^=]+=vxm(,.*)?$")
string(REPLACE ";" "\n  " vxm_said "${vxm_lines}")

if(NOT "$ENV{DESTDIR}" STREQUAL "")
  message(STATUS "DESTDIR is set: MLT's loader dictionary is left to the package, which puts these lines at its front:\n  ${vxm_said}")
  return()
endif()

if(EXISTS "${modules}/libmltcore.so" AND NOT IS_SYMLINK "${modules}/libmltcore.so")
  set(dict "${data}/core/loader.dict")
  if(NOT EXISTS "${dict}")
    message(WARNING "MLT in ${prefix} has no loader dictionary ${dict}: melt finds the producer only as vxm:FILE")
    return()
  endif()
  set(saved "${ours}/mlt-loader.dict.orig")
  file(STRINGS "${dict}" named REGEX "^[^=]+=(.*,)?vxm(,.*)?$")
  if(named STREQUAL "")
    file(MAKE_DIRECTORY "${ours}")
    file(COPY_FILE "${dict}" "${saved}")
    message(STATUS "Keeping MLT's loader dictionary as it is in ${saved}")
  endif()
  set(VXM_INSTALLED_DICT "${dict}")
  set(VXM_SOURCE_DICT "")
  include("${VXM_LOADER_ENTRIES}")
  message(STATUS "An update of MLT's data package writes its own dictionary again: install again then. "
                 "The uninstall puts back the dictionary it finds unchanged, or takes vxm out of its lines.")
  file(SHA256 "${dict}" VXM_UNINSTALL_DICT_SHA256)
  set(VXM_UNINSTALL_DICT "${dict}")
  set(VXM_UNINSTALL_DICT_SAVED "")
  if(EXISTS "${saved}")
    set(VXM_UNINSTALL_DICT_SAVED "${saved}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${saved}")
  endif()
  return()
endif()

# A folder pair of our own. Links a previous install made into the MLT go
# first, so that a module MLT no longer has leaves no dangling link.
file(MAKE_DIRECTORY "${modules}" "${data}/core")
foreach(folder IN ITEMS "${modules}" "${data}" "${data}/core")
  file(GLOB entries LIST_DIRECTORIES true "${folder}/*")
  foreach(entry IN LISTS entries)
    if(IS_SYMLINK "${entry}")
      file(READ_SYMLINK "${entry}" target)
      string(FIND "${target}" "${VXM_SYSTEM_MLT_MODULES}/" in_modules)
      string(FIND "${target}" "${VXM_SYSTEM_MLT_DATA}/" in_data)
      if(in_modules EQUAL 0 OR in_data EQUAL 0)
        file(REMOVE "${entry}")
      endif()
    endif()
  endforeach()
endforeach()
# MLT's modules, its data folders but core (whose loader dictionary is ours)
# and the files in core; never a vxm producer installed beside that MLT.
set(links "")
file(GLOB system_modules "${VXM_SYSTEM_MLT_MODULES}/libmlt*.so")
foreach(path IN LISTS system_modules)
  get_filename_component(name "${path}" NAME)
  if(NOT name STREQUAL "libmltvxm.so")
    list(APPEND links "${path}>${modules}/${name}")
  endif()
endforeach()
file(GLOB system_data LIST_DIRECTORIES true "${VXM_SYSTEM_MLT_DATA}/*")
foreach(path IN LISTS system_data)
  get_filename_component(name "${path}" NAME)
  if(NOT name STREQUAL "core" AND NOT name STREQUAL "vxm")
    list(APPEND links "${path}>${data}/${name}")
  endif()
endforeach()
file(GLOB system_core "${VXM_SYSTEM_MLT_DATA}/core/*")
foreach(path IN LISTS system_core)
  get_filename_component(name "${path}" NAME)
  if(NOT name STREQUAL "loader.dict")
    list(APPEND links "${path}>${data}/core/${name}")
  endif()
endforeach()
set(made 0)
foreach(link IN LISTS links)
  string(REGEX REPLACE ">.*" "" target "${link}")
  string(REGEX REPLACE "^[^>]*>" "" name "${link}")
  if(EXISTS "${name}" AND NOT IS_SYMLINK "${name}")
    message(STATUS "Kept, not linked to MLT's: ${name}")
    continue()
  endif()
  file(CREATE_LINK "${target}" "${name}" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${name}")
  math(EXPR made "${made} + 1")
endforeach()
message(STATUS "Linked ${made} modules and data files of MLT (${VXM_SYSTEM_MLT_MODULES}, ${VXM_SYSTEM_MLT_DATA}) "
               "into ${modules} and ${data}")
set(VXM_INSTALLED_DICT "${data}/core/loader.dict")
set(VXM_SOURCE_DICT "${VXM_SYSTEM_MLT_DATA}/core/loader.dict")
include("${VXM_LOADER_ENTRIES}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${VXM_INSTALLED_DICT}")
message(STATUS "melt and the editors built on MLT find the vxm producer, and MLT's own modules, with\n"
               "  export MLT_REPOSITORY=${modules} MLT_DATA=${data}\n"
               "  (in ~/.profile for editors started from the desktop; install again after an update of MLT)")
