# VXM_SANITIZE=address turns on AddressSanitizer with UndefinedBehaviorSanitizer,
# VXM_SANITIZE=thread ThreadSanitizer, for every target.
if(VXM_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VXM_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VXM_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VXM_SANITIZE must be empty, address or thread")
endif()
