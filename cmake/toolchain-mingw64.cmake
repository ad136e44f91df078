# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VXM_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VXM_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VXM_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VXM_MINGW}-windres)
set(CMAKE_AR ${VXM_MINGW}-ar)
set(CMAKE_RANLIB ${VXM_MINGW}-ranlib)

# The libraries the Windows build compiles itself (scripts/build-windows-deps.sh).
if(NOT DEFINED VXM_WINDOWS_PREFIX)
  if(DEFINED ENV{VXM_WINDOWS_PREFIX})
    set(VXM_WINDOWS_PREFIX $ENV{VXM_WINDOWS_PREFIX})
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(VXM_WINDOWS_PREFIX $ENV{XDG_CACHE_HOME}/importer-vexel/windows/prefix)
  else()
    set(VXM_WINDOWS_PREFIX $ENV{HOME}/.cache/importer-vexel/windows/prefix)
  endif()
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${VXM_MINGW} ${VXM_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run under wine, headless and quiet.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
