# DOORCTL_SANITIZE=ON instruments every target with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report aborts the process.
option(DOORCTL_SANITIZE "Build with ASan and UBSan" OFF)
if(DOORCTL_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "DOORCTL_SANITIZE is for GCC and Clang builds")
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
