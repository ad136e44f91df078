# VXM_SANITIZE=address turns on AddressSanitizer with UndefinedBehaviorSanitizer,
# VXM_SANITIZE=thread ThreadSanitizer, for every target and for rlottie
# (VXM_SANITIZER_FLAGS, cmake/Rlottie.cmake).
if(VXM_SANITIZE STREQUAL "address")
  set(VXM_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VXM_SANITIZE STREQUAL "thread")
  set(VXM_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VXM_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VXM_SANITIZE must be empty, address or thread")
else()
  set(VXM_SANITIZER_FLAGS "")
endif()
add_compile_options(${VXM_SANITIZER_FLAGS})

if(NOT VXM_SANITIZE STREQUAL "" AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # clang links its sanitizer runtime statically into programs only, so a
  # shared library linked with --no-undefined would lack its symbols: every
  # target shares the runtime's shared library instead, found by its path.
  add_link_options(-shared-libsan)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir OUTPUT_VARIABLE VXM_SANITIZER_RUNTIME_DIR
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND CMAKE_BUILD_RPATH "${VXM_SANITIZER_RUNTIME_DIR}")
endif()
