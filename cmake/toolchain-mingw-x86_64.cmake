# Cross-compiling the Windows console program for x86-64 with mingw-w64:
#   cmake -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake -DWCIECIE_TESTS=OFF
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(WCIECIE_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
