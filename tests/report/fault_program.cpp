// A program that starts up like wciecie and then fails on purpose in the way its
// argument names, so that the test driver can watch the whole path from a processor
// fault (or a raised failure) to the report on standard error and exit code 1.
//
// Where the fault's location is known in advance, the program first writes to its
// standard output the faulting instruction's absolute address, its offset from the
// program's load address (found through the loader's program headers, not the way
// the report finds it) and the address the fault touches, all in hexadecimal.
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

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

// The name a report gives this program where the system cannot tell its path.
extern const char platform::PROGRAM_FILE_NAME[] = "report_fault_program";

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

asm(R"(
  .pushsection .text
  .globl faultRead, faultWrite, faultDivide, faultUndefinedInstruction, faultHalt
  .globl faultClearInterrupts
faultRead:
  movl (%rdi), %eax
  ret
faultWrite:
  movl $1, (%rdi)
  ret
faultDivide:
  idivl %edi
  ret
faultUndefinedInstruction:
  ud2
faultHalt:
  hlt
faultClearInterrupts:
  cli
  ret
  .popsection
)");
#endif

namespace {

// The announcement of a fault site, for the faults at the routines above.
#if defined(__x86_64__)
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

// "<site> <offset of site> <touched address>\n" on standard output, unbuffered.
void announce(const void* site, std::uintptr_t touched = 0) {
  const auto address = reinterpret_cast<std::uintptr_t>(site);
  char line[64];
  const int n = std::snprintf(
      line, sizeof line, "%016lX %08X %016lX\n", static_cast<unsigned long>(address),
      static_cast<unsigned>(address - loadAddress()), static_cast<unsigned long>(touched));
  [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, line, static_cast<std::size_t>(n));
}
#endif

// Always true; the compiler cannot know that, so it keeps the recursion as written.
volatile bool deeper = true;

[[gnu::noinline]] int recurse(int depth) {
  volatile char frame[512];
  frame[depth % sizeof frame] = static_cast<char>(depth);
  return deeper ? recurse(depth + 1) + frame[0] : depth;
}

// A bad entry met with one page of stack left: its report must fit in what is left.
constexpr std::size_t SMALL_STACK_SIZE = 4096;

void invalidEntry() {
  pendingIoError = IO_INVALID_NUMBER;
  checkIoResult();
}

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

void run(const char* mode) {
  for (const SentSignal& sent : SENT_SIGNALS) {
    if (!std::strcmp(mode, sent.mode)) sent.send(sent.signal);
  }
#if defined(__x86_64__)
  const auto code = [](auto routine) { return reinterpret_cast<const void*>(routine); };
  if (!std::strcmp(mode, "read-null")) {
    announce(code(faultRead), 0);
    faultRead(nullptr);
  } else if (!std::strcmp(mode, "read-unmapped")) {
    announce(code(faultRead), 0x10);
    faultRead(reinterpret_cast<const void*>(0x10));
  } else if (!std::strcmp(mode, "write-code")) {
    announce(code(faultWrite), reinterpret_cast<std::uintptr_t>(code(faultRead)));
    faultWrite(reinterpret_cast<void*>(faultRead));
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
  } else if (!std::strcmp(mode, "invalid-entry-on-small-stack")) {
    onSmallStack(invalidEntry, SMALL_STACK_SIZE);
  } else if (!std::strcmp(mode, "out-of-memory")) {
    volatile std::size_t huge = SIZE_MAX / 4;
    ::operator delete(::operator new(huge));
  } else if (!std::strcmp(mode, "interrupt")) {
    raise(SIGINT);
  } else if (!std::strcmp(mode, "terminate")) {
    raise(SIGTERM);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The program's own start-up order.
  startRun();
  if (argc == 2) run(argv[1]);
  return 2;  // no fault happened
}
