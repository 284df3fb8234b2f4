// A Windows program that starts up like wciecie and then faults on purpose in the
// way its argument names, so that the runner can watch the whole path from a
// structured exception to the report on standard error and exit code 1.
//
// Where the fault's location is known in advance, the program first writes to its
// standard output the faulting instruction's absolute address, its offset from the
// executable's load address (from GetModuleHandle, not the way the report finds
// it) and the address the fault touches, all in upper-case hexadecimal.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/run.h"
#include "console/console_streams.h"
#include "console/failure_handler.h"
#include "console/platform.h"
#include "numerics/extended_arithmetic.h"

// Each routine faults at its very first instruction, so the routine's address is
// the location the report must name. Written in assembly, so that the compiler
// cannot drop or move the faulting access. The first argument comes in rcx.
extern "C" {
void faultRead(const void* address);
void faultWrite(void* address);
void faultDivide(int divisor);
void faultUndefinedInstruction();
void faultHalt();
}

asm(R"(
  .text
  .globl faultRead, faultWrite, faultDivide, faultUndefinedInstruction, faultHalt
faultRead:
  movl (%rcx), %eax
  ret
faultWrite:
  movl $1, (%rcx)
  ret
faultDivide:
  idivl %ecx
  ret
faultUndefinedInstruction:
  ud2
faultHalt:
  hlt
  ret
)");

namespace {

void writeOut(const char* text, std::size_t length) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(length), &written, nullptr);
}

// "<site> <offset of site> <touched address>\n" on standard output, unbuffered.
void announce(const void* site, std::uintptr_t touched = 0) {
  const auto address = reinterpret_cast<std::uintptr_t>(site);
  const auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr));
  char line[64];
  const int n = std::snprintf(
      line, sizeof line, "%016llX %08X %016llX\n", static_cast<unsigned long long>(address),
      static_cast<unsigned>(address - base), static_cast<unsigned long long>(touched));
  writeOut(line, static_cast<std::size_t>(n));
}

// Always true; the compiler cannot know that, so it keeps the recursion as written.
volatile bool deeper = true;

[[gnu::noinline]] int recurse(int depth) {
  volatile char frame[512];
  frame[depth % sizeof frame] = static_cast<char>(depth);
  return deeper ? recurse(depth + 1) + frame[0] : depth;
}

const void* code(void (*routine)()) {
  return reinterpret_cast<const void*>(routine);
}
template <typename... Args>
const void* code(void (*routine)(Args...)) {
  return reinterpret_cast<const void*>(routine);
}

void run(const char* mode) {
  if (!std::strcmp(mode, "read-null")) {
    announce(code(faultRead), 0);
    faultRead(nullptr);
  } else if (!std::strcmp(mode, "write-code")) {
    const void* target = code(faultRead);
    announce(code(faultWrite), reinterpret_cast<std::uintptr_t>(target));
    faultWrite(const_cast<void*>(target));
  } else if (!std::strcmp(mode, "divide-by-zero")) {
    announce(code(faultDivide));
    faultDivide(0);
  } else if (!std::strcmp(mode, "undefined-instruction")) {
    announce(code(faultUndefinedInstruction));
    faultUndefinedInstruction();
  } else if (!std::strcmp(mode, "halt")) {
    announce(code(faultHalt));
    faultHalt();
  } else if (!std::strcmp(mode, "stack-overflow")) {
    recurse(0);
  } else if (!std::strcmp(mode, "output-then-fault")) {
    consoleOutput().writeText("Wspolrzedna X punktu A: ");
    consoleOutput().endWrite();
    faultRead(nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The program's own start-up order.
  startRun();
  if (argc == 2) run(argv[1]);
  return 2;  // no fault happened
}
