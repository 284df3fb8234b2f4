# Cross-compiling the Windows console program for 32-bit x86 (i686) with mingw-w64:
#   cmake -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake -DWCIECIE_TESTS=OFF
set(CMAKE_SYSTEM_PROCESSOR i686)
set(WCIECIE_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
