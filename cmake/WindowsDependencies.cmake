# The Windows build's dependencies: Debian's headers for Boost and
# nlohmann-json (through folders that hold only them), and the static
# libraries (Boost.Thread, cairo, libyuv, zlib, libzip) that
# scripts/build-windows-deps.sh cross-compiled into the cache. rlottie comes
# from cmake/Rlottie.cmake, as on Linux.
get_filename_component(vxm_windows_cache ${VXM_WINDOWS_PREFIX} DIRECTORY)
foreach(library libboost_thread.a libyuv.a)
  if(NOT EXISTS ${VXM_WINDOWS_PREFIX}/lib/${library})
    message(FATAL_ERROR "Run scripts/build-windows-deps.sh first (no ${VXM_WINDOWS_PREFIX}/lib/${library})")
  endif()
endforeach()

# A folder of links to single header trees, so that no other /usr/include
# header reaches the cross compiler.
set(VXM_HEADER_LINKS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${VXM_HEADER_LINKS})
foreach(tree boost nlohmann)
  file(CREATE_LINK /usr/include/${tree} ${VXM_HEADER_LINKS}/${tree} SYMBOLIC)
endforeach()

add_library(Boost::thread STATIC IMPORTED GLOBAL)
set_target_properties(Boost::thread PROPERTIES
  IMPORTED_LOCATION ${VXM_WINDOWS_PREFIX}/lib/libboost_thread.a
  INTERFACE_INCLUDE_DIRECTORIES ${VXM_HEADER_LINKS}
  INTERFACE_COMPILE_DEFINITIONS "BOOST_THREAD_USE_LIB"
  INTERFACE_LINK_LIBRARIES "Threads::Threads")

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${VXM_HEADER_LINKS})

# zlib and libzip, static (libzip's installed zipconf.h says so itself), for
# dotLottie and .tgs files.
foreach(library libzip.a libz.a)
  if(NOT EXISTS ${VXM_WINDOWS_PREFIX}/lib/${library})
    message(FATAL_ERROR "Run scripts/build-windows-deps.sh first (no ${VXM_WINDOWS_PREFIX}/lib/${library})")
  endif()
endforeach()
add_library(vxm_zip INTERFACE)
target_include_directories(vxm_zip INTERFACE ${VXM_WINDOWS_PREFIX}/include)
# advapi32: libzip's random numbers.
target_link_libraries(vxm_zip INTERFACE ${VXM_WINDOWS_PREFIX}/lib/libzip.a ${VXM_WINDOWS_PREFIX}/lib/libz.a advapi32)

add_library(vxm_cairo INTERFACE)
target_include_directories(vxm_cairo INTERFACE ${VXM_WINDOWS_PREFIX}/include/cairo)
target_compile_definitions(vxm_cairo INTERFACE CAIRO_WIN32_STATIC_BUILD)
target_link_libraries(vxm_cairo INTERFACE ${VXM_WINDOWS_PREFIX}/lib/libcairo.a ${VXM_WINDOWS_PREFIX}/lib/libpixman-1.a)

# The MinGW runtime DLLs go beside the programs, where Windows looks first.
# The cross compiler knows where its own runtime lives.
file(MAKE_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  # A name the compiler does not know comes back unchanged.
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
  endif()
  file(COPY_FILE "${found}" "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${dll}" ONLY_IF_DIFFERENT)
endforeach()

# Wine for the tests: quiet, and a prefix of our own in the cache.
set(VXM_WINE_ENVIRONMENT "WINEDEBUG=-all;WINEPREFIX=${vxm_windows_cache}/../wineprefix")
