# Flags shared by every target of the project.
#
# The numerics depend on the x87 80-bit format and on the compiler keeping every
# floating-point operation exactly as written: no fast-math, and trapping math kept
# on so that clang does not fold divisions by zero or overflows at compile time
# (WebAssembly has no floating-point exceptions, and its clang warns of the option).
add_library(project_flags INTERFACE)
target_compile_options(project_flags INTERFACE
  -Wall -Wextra -Wpedantic
  -ffp-contract=off
  $<$<AND:$<CXX_COMPILER_ID:Clang>,$<NOT:$<BOOL:${EMSCRIPTEN}>>>:-ftrapping-math>
  $<$<CXX_COMPILER_ID:GNU>:-fno-fast-math>
)
# On 32-bit x86 the compiler would do double arithmetic on the x87, whose registers
# round first to 64 bits and then again to 53 when stored: a double rounding that the
# SSE2 unit (and x86-64, ARM64 and WebAssembly) never does. The accuracy figures are
# computed in double to print the same digits on every processor, so 32-bit builds do
# their double arithmetic on SSE2 too. The exact engine's long double arithmetic stays
# on the x87, in its own instructions. 32-bit Windows keeps the stack aligned to 4
# bytes only, and SSE2 spills want 16: the stack is realigned where that matters.
# Emscripten's toolchain calls WebAssembly "x86" too, though it has no x87 and no SSE.
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86|X86)$"
   AND NOT EMSCRIPTEN)
  target_compile_options(project_flags INTERFACE -msse2 -mfpmath=sse)
  if(WIN32)
    target_compile_options(project_flags INTERFACE -mstackrealign)
  endif()
endif()
# The browser page's WebAssembly: C++ exceptions are off by default there, and the
# batch program ends a failed row with one, thrown through the engine's code.
if(EMSCRIPTEN)
  target_compile_options(project_flags INTERFACE -fexceptions)
  target_link_options(project_flags INTERFACE -fexceptions)
endif()
if(WCIECIE_WERROR)
  target_compile_options(project_flags INTERFACE -Werror)
endif()
if(WCIECIE_SANITIZE)
  target_compile_options(project_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(project_flags INTERFACE -fsanitize=address,undefined)
endif()
