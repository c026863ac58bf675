# The hardening Debian's build flags give a package (dpkg-buildflags with hardening=+all): fortified libc
# calls, a stack protector, format checks, position-independent executables and a read-only relocation
# table bound at start-up. Sanitizer builds (the presets and make fuzz) go without -D_FORTIFY_SOURCE: it needs
# an optimised build and hides overflows from ASan behind its own checks.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX C)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(TANGRAM_SANITIZE STREQUAL "" AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
add_link_options(LINKER:-z,relro LINKER:-z,now)
