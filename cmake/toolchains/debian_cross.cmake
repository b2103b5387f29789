# What the toolchain files beside this one share: Debian's cross compilers
# (crossbuild-essential-<arch>), named by their triplet, and the target's
# headers and libraries from their sysroot /usr/<triplet>. Each file sets
# CROSS_TRIPLET and CMAKE_SYSTEM_PROCESSOR, and CROSS_QEMU when the build
# machine cannot run the target's programs itself, then includes this one.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLET}-g++)

set(CROSS_SYSROOT /usr/${CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${CROSS_SYSROOT})
# Programs the build runs (tar, xz, readelf, ...) are the build machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu-user (qemu-user-static) runs one program of the target; -L gives it
# the sysroot, where a dynamic program's loader and libraries are. The
# programs that program starts are the build machine's own, run natively.
if(CROSS_QEMU)
  find_program(CROSS_QEMU_PROGRAM ${CROSS_QEMU})
  if(NOT CROSS_QEMU_PROGRAM)
    # Named as it is, so that running a test says what is missing.
    set(CROSS_QEMU_PROGRAM ${CROSS_QEMU})
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CROSS_QEMU_PROGRAM} -L ${CROSS_SYSROOT})
endif()
