# rlottie, built at configure time by scripts/build-rlottie.sh (Debian's
# source package, Debian's patches and the project's own) with this build's
# compilers, its flags and its sanitizer, once per such combination in the
# dependency cache, and imported as the static library vxm_rlottie.
if(NOT DEFINED VXM_DEPS_CACHE)
  if(DEFINED ENV{VXM_DEPS_CACHE})
    set(vxm_default_cache $ENV{VXM_DEPS_CACHE})
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(vxm_default_cache $ENV{XDG_CACHE_HOME}/importer-vexel)
  else()
    set(vxm_default_cache $ENV{HOME}/.cache/importer-vexel)
  endif()
  set(VXM_DEPS_CACHE ${vxm_default_cache} CACHE PATH "The dependency cache that holds rlottie's builds")
endif()

string(JOIN " " vxm_rlottie_flags ${CMAKE_CXX_FLAGS} ${VXM_SANITIZER_FLAGS})
set(vxm_rlottie_command bash ${CMAKE_SOURCE_DIR}/scripts/build-rlottie.sh --cc ${CMAKE_C_COMPILER}
  --cxx ${CMAKE_CXX_COMPILER} "--flags=${vxm_rlottie_flags}" --cache ${VXM_DEPS_CACHE})
if(CMAKE_CROSSCOMPILING)
  list(APPEND vxm_rlottie_command --toolchain ${CMAKE_TOOLCHAIN_FILE})
endif()
execute_process(COMMAND ${vxm_rlottie_command} OUTPUT_VARIABLE vxm_rlottie_out RESULT_VARIABLE vxm_rlottie_status
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT vxm_rlottie_status EQUAL 0)
  message(FATAL_ERROR "scripts/build-rlottie.sh could not build rlottie")
endif()
string(REGEX REPLACE ".*\n" "" VXM_RLOTTIE_DIR "${vxm_rlottie_out}")
message(STATUS "rlottie: ${VXM_RLOTTIE_DIR}")
# A changed patch or recipe builds the library it describes.
file(GLOB vxm_rlottie_patches ${CMAKE_SOURCE_DIR}/outside/vexelplayer/rlottie-patches/*.patch)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scripts/build-rlottie.sh
             ${CMAKE_SOURCE_DIR}/outside/vexelplayer/rlottie-patches ${vxm_rlottie_patches})

add_library(vxm_rlottie STATIC IMPORTED GLOBAL)
set_target_properties(vxm_rlottie PROPERTIES
  IMPORTED_LOCATION ${VXM_RLOTTIE_DIR}/lib/librlottie.a
  INTERFACE_INCLUDE_DIRECTORIES ${VXM_RLOTTIE_DIR}/include
  INTERFACE_LINK_LIBRARIES Threads::Threads)
if(WIN32)
  # Built static, its header then declares nothing for import.
  set_target_properties(vxm_rlottie PROPERTIES INTERFACE_COMPILE_DEFINITIONS LOT_BUILD)
else()
  # The engine's library keeps rlottie to itself rather than exporting it.
  set_target_properties(vxm_rlottie PROPERTIES INTERFACE_LINK_OPTIONS LINKER:--exclude-libs,librlottie.a)
endif()
