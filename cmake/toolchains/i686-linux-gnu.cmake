# 32-bit x86 (Debian's i386). An x86-64 kernel runs its programs natively;
# the dynamic ones find their loader and libraries in Debian's 32-bit
# run-time packages (libc6-i386, lib32stdc++6), so no emulator is named.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CROSS_TRIPLET i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
