# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VXM_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VXM_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VXM_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VXM_MINGW}-windres)
set(CMAKE_AR ${VXM_MINGW}-ar)
set(CMAKE_RANLIB ${VXM_MINGW}-ranlib)

# The libraries the Windows build compiles itself (scripts/build-windows-deps.sh)
# in the dependency cache's windows/ folder: VXM_DEPS_CACHE, as a CMake
# variable or in the environment, else ~/.cache/importer-vexel.
if(NOT DEFINED VXM_DEPS_CACHE)
  if(DEFINED ENV{VXM_DEPS_CACHE})
    set(VXM_DEPS_CACHE $ENV{VXM_DEPS_CACHE})
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(VXM_DEPS_CACHE $ENV{XDG_CACHE_HOME}/importer-vexel)
  else()
    set(VXM_DEPS_CACHE $ENV{HOME}/.cache/importer-vexel)
  endif()
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VXM_DEPS_CACHE)
set(VXM_WINDOWS_PREFIX ${VXM_DEPS_CACHE}/windows/prefix)
set(CMAKE_FIND_ROOT_PATH /usr/${VXM_MINGW} ${VXM_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run under wine, headless and quiet.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
