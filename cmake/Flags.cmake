# Flags shared by every target of the project.
#
# The numerics depend on the x87 80-bit format and on the compiler keeping every
# floating-point operation exactly as written: no fast-math, and trapping math kept
# on so that clang does not fold divisions by zero or overflows at compile time.
add_library(project_flags INTERFACE)
target_compile_options(project_flags INTERFACE
  -Wall -Wextra -Wpedantic
  -ffp-contract=off
  $<$<CXX_COMPILER_ID:Clang>:-ftrapping-math>
  $<$<CXX_COMPILER_ID:GNU>:-fno-fast-math>
)
if(WCIECIE_WERROR)
  target_compile_options(project_flags INTERFACE -Werror)
endif()
if(WCIECIE_SANITIZE)
  target_compile_options(project_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(project_flags INTERFACE -fsanitize=address,undefined)
endif()
