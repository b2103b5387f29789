# How a static launcher links for the target: as a static PIE, so that its
# image is still placed at random, where the toolchain can link one; as a
# plain static executable where it cannot (Debian's armhf C library has no
# static-PIE start file, rcrt1.o). Found once per build tree, by a trial link.
include(CheckCXXSourceCompiles)

# launcher_static_link_options(<variable>)
# Sets <variable> to the link options of a static launcher.
function(launcher_static_link_options variable)
  if(NOT DEFINED LAUNCHER_LINKS_STATIC_PIE)
    set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
    set(CMAKE_REQUIRED_QUIET TRUE)
    check_cxx_source_compiles("#include <cstdio>\nint main() { return std::puts(\"\") < 0; }"
                              LAUNCHER_LINKS_STATIC_PIE)
    if(LAUNCHER_LINKS_STATIC_PIE)
      message(STATUS "Static launchers link as static PIE")
    else()
      message(STATUS "Static launchers link as plain static executables: "
                     "this toolchain cannot link a static PIE")
    endif()
  endif()
  if(LAUNCHER_LINKS_STATIC_PIE)
    set(${variable} -static-pie PARENT_SCOPE)
  else()
    set(${variable} -static PARENT_SCOPE)
  endif()
endfunction()
