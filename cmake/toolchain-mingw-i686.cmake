# Cross-compiling the Windows console program for 32-bit x86 (i686) with mingw-w64:
#   cmake -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake -DWCIECIE_TESTS=OFF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(WCIECIE_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_CXX_COMPILER ${WCIECIE_MINGW_PREFIX}-g++)

# Headers and libraries come from the cross environment only, programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${WCIECIE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
