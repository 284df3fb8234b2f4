// A program that starts up like wciecie and then fails on purpose in the way its
// argument names, so that a test can watch the whole path from a processor fault (a
// signal on Linux, a structured exception on Windows) or a raised failure to the
// report on standard error and exit code 1. The Linux tests (tests/report) and the
// runs of the Windows build under wine (tests/windows) both build it: each fault
// is raised by the same code on both systems, and only what the system itself
// offers differs (how a load address is found, the signals a process can send).
//
// Where the fault's location is known in advance, the program first writes to its
// standard output the faulting instruction's absolute address, its offset from the
// program's load address (found through the system's own record of the loaded
// program, not the way the report finds it) and the address the fault touches, all
// in upper-case hexadecimal.
#if defined(_WIN32)
#include <windows.h>
#else
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/run.h"
#include "console/console_streams.h"
#include "console/failure_handler.h"
#include "console/io_error.h"
#include "console/platform.h"
#include "console/platform_failure.h"
#include "numerics/extended_arithmetic.h"

#if !defined(_WIN32)
// The name a report gives this program where the system cannot tell its path.
extern const char platform::PROGRAM_FILE_NAME[] = "report_fault_program";
#endif

// Each routine faults at its very first instruction, so the routine's address is
// the location the report must name. Written in assembly, so that no compiler or
// sanitizer gets between the program and the fault: x86-64 instructions, whose
// faults (an integer division by zero, a privileged or undefined instruction) other
// processors raise differently or not at all.
#if defined(__x86_64__)
extern "C" {
void faultRead(const void* address);
void faultWrite(void* address);
void faultDivide(int divisor);
void faultUndefinedInstruction();
void faultHalt();
void faultClearInterrupts();
}

// The first argument comes in rcx on Windows and in rdi elsewhere. An ELF assembler
// keeps a stack of sections, so the routines leave the compiler in the section they
// found; the PE assembler has none, and there the routines go into .text, where the
// compiler sets its own section again before anything else.
#if defined(_WIN32)
#define FAULT_ARGUMENT "%rcx"
#define FAULT_ARGUMENT_32 "%ecx"
#define FAULT_ROUTINES_BEGIN ".text\n"
#define FAULT_ROUTINES_END ""
#else
#define FAULT_ARGUMENT "%rdi"
#define FAULT_ARGUMENT_32 "%edi"
#define FAULT_ROUTINES_BEGIN ".pushsection .text\n"
#define FAULT_ROUTINES_END ".popsection\n"
#endif

asm(FAULT_ROUTINES_BEGIN
    ".globl faultRead, faultWrite, faultDivide, faultUndefinedInstruction, faultHalt\n"
    ".globl faultClearInterrupts\n"
    "faultRead:\n"
    "  movl (" FAULT_ARGUMENT
    "), %eax\n"
    "  ret\n"
    "faultWrite:\n"
    "  movl $1, (" FAULT_ARGUMENT
    ")\n"
    "  ret\n"
    "faultDivide:\n"
    "  idivl " FAULT_ARGUMENT_32
    "\n"
    "  ret\n"
    "faultUndefinedInstruction:\n"
    "  ud2\n"
    "faultHalt:\n"
    "  hlt\n"
    "faultClearInterrupts:\n"
    "  cli\n"
    "  ret\n" FAULT_ROUTINES_END);
#endif

namespace {

// The announcement of a fault site, for the faults at the routines above.
#if defined(__x86_64__)
#if defined(_WIN32)
std::uintptr_t loadAddress() {
  return reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr));
}

void writeOut(const char* text, std::size_t length) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(length), &written, nullptr);
}
#else
int lowestSegment(dl_phdr_info* info, std::size_t, void* result) {
  std::uintptr_t lowest = UINTPTR_MAX;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type == PT_LOAD && header.p_vaddr < lowest) lowest = header.p_vaddr;
  }
  *static_cast<std::uintptr_t*>(result) = info->dlpi_addr + lowest;
  return 1;  // the first object is the program itself
}

std::uintptr_t loadAddress() {
  std::uintptr_t base = 0;
  dl_iterate_phdr(lowestSegment, &base);
  return base;
}

void writeOut(const char* text, std::size_t length) {
  [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, text, length);
}
#endif

// "<site> <offset of site> <touched address>\n" on standard output, unbuffered.
void announce(const void* site, std::uintptr_t touched = 0) {
  const auto address = reinterpret_cast<std::uintptr_t>(site);
  char line[64];
  const int n = std::snprintf(
      line, sizeof line, "%016llX %08X %016llX\n", static_cast<unsigned long long>(address),
      static_cast<unsigned>(address - loadAddress()), static_cast<unsigned long long>(touched));
  writeOut(line, static_cast<std::size_t>(n));
}

template <typename... Args>
const void* code(void (*routine)(Args...)) {
  return reinterpret_cast<const void*>(routine);
}
#endif

// Always true; the compiler cannot know that, so it keeps the recursion as written.
volatile bool deeper = true;

[[gnu::noinline]] int recurse(int depth) {
  volatile char frame[512];
  frame[depth % sizeof frame] = static_cast<char>(depth);
  return deeper ? recurse(depth + 1) + frame[0] : depth;
}

void invalidEntry() {
  pendingIoError = IO_INVALID_NUMBER;
  checkIoResult();
}

#if !defined(_WIN32)
// A bad entry met with one page of stack left: its report must fit in what is left.
constexpr std::size_t SMALL_STACK_SIZE = 4096;

ucontext_t mainContext;
ucontext_t smallContext;

// Runs `body` on a stack of `size` bytes right above an inaccessible page, so that
// running past its end faults at once.
void onSmallStack(void (*body)(), std::size_t size) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* memory =
      mmap(nullptr, page + size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED || mprotect(memory, page, PROT_NONE) != 0) return;
  getcontext(&smallContext);
  smallContext.uc_stack.ss_sp = static_cast<char*>(memory) + page;
  smallContext.uc_stack.ss_size = size;
  smallContext.uc_link = &mainContext;
  makecontext(&smallContext, body, 0);
  swapcontext(&mainContext, &smallContext);
}

// The fault signals as another process sends them: by kill, by sigqueue, by raise.
struct SentSignal {
  const char* mode;
  int signal;
  int (*send)(int signal);
};

int sendByKill(int signal) {
  return kill(getpid(), signal);
}
int sendByQueue(int signal) {
  return sigqueue(getpid(), signal, sigval{0});
}

const SentSignal SENT_SIGNALS[] = {
    {"kill-segv", SIGSEGV, sendByKill},
    {"sigqueue-bus", SIGBUS, sendByQueue},
    {"raise-fpe", SIGFPE, raise},
    {"kill-ill", SIGILL, sendByKill},
};

// The modes only a POSIX system has: signals sent to the process, a stack of our
// own making.
void runPosixOnly(const char* mode) {
  for (const SentSignal& sent : SENT_SIGNALS) {
    if (!std::strcmp(mode, sent.mode)) sent.send(sent.signal);
  }
  if (!std::strcmp(mode, "invalid-entry-on-small-stack")) {
    onSmallStack(invalidEntry, SMALL_STACK_SIZE);
  } else if (!std::strcmp(mode, "interrupt")) {
    raise(SIGINT);
  } else if (!std::strcmp(mode, "terminate")) {
    raise(SIGTERM);
  }
}
#endif

void run(const char* mode) {
#if !defined(_WIN32)
  runPosixOnly(mode);
#endif
#if defined(__x86_64__)
  if (!std::strcmp(mode, "read-null")) {
    announce(code(faultRead), 0);
    faultRead(nullptr);
  } else if (!std::strcmp(mode, "read-unmapped")) {
    announce(code(faultRead), 0x10);
    faultRead(reinterpret_cast<const void*>(0x10));
  } else if (!std::strcmp(mode, "write-code")) {
    announce(code(faultWrite), reinterpret_cast<std::uintptr_t>(code(faultRead)));
    faultWrite(const_cast<void*>(code(faultRead)));
  } else if (!std::strcmp(mode, "divide-by-zero")) {
    announce(code(faultDivide));
    faultDivide(0);
  } else if (!std::strcmp(mode, "undefined-instruction")) {
    announce(code(faultUndefinedInstruction));
    faultUndefinedInstruction();
  } else if (!std::strcmp(mode, "halt")) {
    announce(code(faultHalt));
    faultHalt();
  } else if (!std::strcmp(mode, "clear-interrupts")) {
    announce(code(faultClearInterrupts));
    faultClearInterrupts();
  } else if (!std::strcmp(mode, "output-then-fault")) {
    consoleOutput().writeText("Wspolrzedna X punktu A: ");
    consoleOutput().endWrite();
    faultRead(nullptr);
  }
#endif
  if (!std::strcmp(mode, "stack-overflow")) {
    recurse(0);
  } else if (!std::strcmp(mode, "float-divide")) {
    extDiv(1.0, 0.0);
  } else if (!std::strcmp(mode, "invalid-entry")) {
    invalidEntry();
  } else if (!std::strcmp(mode, "out-of-memory")) {
    volatile std::size_t huge = SIZE_MAX / 4;
    ::operator delete(::operator new(huge));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The program's own start-up order.
  startRun();
  if (argc == 2) run(argv[1]);
  return 2;  // no fault happened
}
