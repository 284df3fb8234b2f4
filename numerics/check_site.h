// How a check site keeps its identity.
//
// A trap is located at the instruction that raised it: every checked operation of
// the x87 engine, and the I/O check, is one asm statement that starts with a label
// of its own (`%=` gives each emitted copy of the statement a number of its own),
// performs the instruction (if any), reads the status and, in the same statement,
// takes the label's address as an output. The address travels to the slow path as
// a value, not as the return address of the slow call. So the compiler may lay
// out, merge or duplicate the slow paths as it likes (and it does merge alike slow
// paths: a line number passed to them would not keep two checks on one line
// apart): it cannot change which address a trap reports. Each operation in the code
// has the address of its own instruction; where the optimiser duplicates a
// statement (unrolling, say), each copy is an operation of its own in the code,
// with its own label. Two checks of the source could only share an address if the
// compiler emitted them as one instruction, merging the same operation of two
// branches into their common tail. The address costs one instruction beside the
// operation, off its dependency chain.
//
// WCIECIE_CHECK_SITE(mnemonics) opens the statement's text: the label, then the
// instructions. WCIECIE_CHECK_SITE_TAKE closes it: the label's address into operand
// [site].
#pragma once

#define WCIECIE_CHECK_SITE(instructions) ".Lcheck_site%=:\n\t" instructions
#if defined(__x86_64__)
#define WCIECIE_CHECK_SITE_TAKE "\n\tleaq .Lcheck_site%=(%%rip), %q[site]"
#elif defined(__i386__)
#define WCIECIE_CHECK_SITE_TAKE "\n\tmovl $.Lcheck_site%=, %k[site]"
#elif defined(__aarch64__)
#define WCIECIE_CHECK_SITE_TAKE "\n\tadr %x[site], .Lcheck_site%="
#else
#define WCIECIE_NO_CHECK_SITE_LABELS 1
#endif
