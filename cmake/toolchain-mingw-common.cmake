# The part of the mingw-w64 toolchain files that does not depend on the processor;
# the including file sets CMAKE_SYSTEM_PROCESSOR and WCIECIE_MINGW_PREFIX first.
set(CMAKE_SYSTEM_NAME Windows)
# The -posix compilers: their winpthreads runtime gives std::thread, which
# wciecie-batch needs.
set(CMAKE_CXX_COMPILER ${WCIECIE_MINGW_PREFIX}-g++-posix)

# Headers and libraries come from the cross environment only, programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${WCIECIE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
