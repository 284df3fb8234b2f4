// Failure reporting's system services on Linux (x86-64, ARM64): standard error is
// descriptor 2, the program's module is its own executable image, and processor
// faults arrive as signals, which are translated here into the home platform's trap
// codes so that one trap table classifies them.
#include <signal.h>
#include <sys/auxv.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "console/platform/posix/descriptor_io.h"
#include "console/platform/posix/executable_path.h"
#include "console/platform/posix/machine_context.h"
#include "console/platform_failure.h"
#include "failures/trap.h"

// Linker-defined bounds of the executable's image. The ELF header is the first
// thing mapped, so its address is the load address in every kind of build (static,
// static-pie, dynamic), where the dynamic loader's own tables may not know it.
extern "C" const char __ehdr_start[] __attribute__((visibility("hidden")));
extern "C" const char _end[] __attribute__((visibility("hidden")));

namespace platform {
namespace {

// The report is made on this stack, so that a stack overflow can still be reported.
// The report's buffers take a few kilobytes; the rest is headroom.
constexpr std::size_t ALTERNATE_STACK_SIZE = 64 * 1024;
alignas(16) unsigned char alternateStack[ALTERNATE_STACK_SIZE];

TrapHandler trapHandler = nullptr;

// A fault this close to the stack pointer is the stack running into its guard:
// pushes and calls touch just below it, a new frame's locals just above it.
constexpr std::uintptr_t STACK_FAULT_REACH = 64 * 1024;

bool isStackFault(std::uintptr_t address, std::uintptr_t stackPointer) {
  return address + STACK_FAULT_REACH >= stackPointer && address <= stackPointer + STACK_FAULT_REACH;
}

// On x86, Linux reports a privileged instruction executed in user mode as a general
// protection fault (SIGSEGV without a faulting address), not as SIGILL; the
// instruction's opcode tells it apart from a bad address.
constexpr unsigned char PRIVILEGED_OPCODES[] = {
    0xF4, 0xFA, 0xFB,        // hlt, cli, sti
    0xE4, 0xE5, 0xE6, 0xE7,  // in, out with an immediate port
    0xEC, 0xED, 0xEE, 0xEF,  // in, out through dx
    0x6C, 0x6D, 0x6E, 0x6F,  // ins, outs
};
// After the 0x0F escape: descriptor tables, clts, sysret, invd, wbinvd, control and
// debug registers, model-specific registers, performance counters, sysexit.
constexpr unsigned char PRIVILEGED_TWO_BYTE_OPCODES[] = {
    0x00, 0x01, 0x06, 0x07, 0x08, 0x09, 0x20, 0x21, 0x22, 0x23, 0x30, 0x32, 0x33, 0x35,
};

template <std::size_t N>
bool isOneOf(unsigned char opcode, const unsigned char (&set)[N]) {
  for (unsigned char member : set) {
    if (member == opcode) return true;
  }
  return false;
}

bool isPrivilegedOpcode(const unsigned char* code) {
  if (code[0] == 0x0F) return isOneOf(code[1], PRIVILEGED_TWO_BYTE_OPCODES);
  return isOneOf(code[0], PRIVILEGED_OPCODES);
}

void classifyMemoryFault(const siginfo_t& info, const mcontext_t& context, TrapRecord& trap) {
  const auto address = reinterpret_cast<std::uintptr_t>(info.si_addr);
  const std::uintptr_t stackPointer = machine::stackPointer(context);
  if (machine::PRIVILEGED_FAULTS_AS_SEGV && info.si_code == SI_KERNEL &&
      isPrivilegedOpcode(
          reinterpret_cast<const unsigned char*>(machine::instructionAddress(context)))) {
    trap.code = trap_code::PRIVILEGED_INSTRUCTION;
  } else if (info.si_code != SI_KERNEL && isStackFault(address, stackPointer)) {
    trap.code = trap_code::STACK_OVERFLOW;
  } else {
    trap.code = trap_code::ACCESS_VIOLATION;
    trap.accessAddress = address;
    trap.access = machine::isWriteFault(context) ? MemoryAccess::Write : MemoryAccess::Read;
  }
}

// The home platform's code for an undefined instruction. The trap table has no row
// for it, so it is reported as "External exception C000001D", as it is there.
constexpr std::uint32_t ILLEGAL_INSTRUCTION = 0xC000001D;

// An opcode or operand the processor does not know (ud2, an instruction of an
// extension it lacks) is an undefined instruction; whatever else SIGILL reports (a
// privileged opcode or register above all) stays a privileged instruction.
std::uint32_t illegalInstructionTrapCode(int signalCode) {
  return signalCode == ILL_ILLOPC || signalCode == ILL_ILLOPN ? ILLEGAL_INSTRUCTION
                                                              : trap_code::PRIVILEGED_INSTRUCTION;
}

struct ArithmeticTrap {
  int signalCode;
  std::uint32_t trapCode;
};

constexpr ArithmeticTrap ARITHMETIC_TRAPS[] = {
    {FPE_INTDIV, trap_code::INTEGER_DIVIDE_BY_ZERO},
    {FPE_INTOVF, trap_code::INTEGER_OVERFLOW},
    {FPE_FLTDIV, trap_code::FLOAT_DIVIDE_BY_ZERO},
    {FPE_FLTOVF, trap_code::FLOAT_OVERFLOW},
    {FPE_FLTUND, trap_code::FLOAT_UNDERFLOW},
    {FPE_FLTRES, trap_code::FLOAT_INEXACT_RESULT},
    {FPE_FLTINV, trap_code::FLOAT_INVALID_OPERATION},
    {FPE_FLTSUB, trap_code::ARRAY_BOUNDS_EXCEEDED},
};

std::uint32_t arithmeticTrapCode(int signalCode) {
  for (const ArithmeticTrap& row : ARITHMETIC_TRAPS) {
    if (row.signalCode == signalCode) return row.trapCode;
  }
  return SIGFPE;  // unknown to the trap table: reported as an external exception
}

// A fault signal that another process (or this one) sent with kill, sigqueue or
// raise: no instruction faulted and there is no faulting address, only a request.
bool isSentSignal(const siginfo_t& info) {
  return info.si_code <= 0;
}

// The signal's usual effect: with the default action back, the signal sent again
// is delivered as soon as the handler returns and the mask lets it through.
void keepUsualEffect(int signalNumber) {
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  sigemptyset(&usual.sa_mask);
  sigaction(signalNumber, &usual, nullptr);
  raise(signalNumber);
}

void onFault(int signalNumber, siginfo_t* info, void* context) {
  if (isSentSignal(*info)) {
    keepUsualEffect(signalNumber);
    return;
  }
  const mcontext_t& registers = static_cast<ucontext_t*>(context)->uc_mcontext;
  TrapRecord trap;
  trap.location = static_cast<CodeAddress>(machine::instructionAddress(registers));
  if (signalNumber == SIGSEGV || signalNumber == SIGBUS)
    classifyMemoryFault(*info, registers, trap);
  else if (signalNumber == SIGFPE)
    trap.code = arithmeticTrapCode(info->si_code);
  else
    trap.code = illegalInstructionTrapCode(info->si_code);  // SIGILL
  trapHandler(trap);
}

constexpr int FAULT_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

}  // namespace

// The report goes out like standard output does, except that an interrupt or
// termination request cannot cut a write of it in half.
void writeStandardError(const char* bytes, std::size_t count) noexcept {
  posix::writeAll(STDERR_FILENO, bytes, count, Requests::HeldDuringEachWrite);
}

bool findModule(CodeAddress location, char* path, std::size_t capacity,
                CodeAddress& base) noexcept {
  const auto imageStart = reinterpret_cast<CodeAddress>(__ehdr_start);
  const auto imageEnd = reinterpret_cast<CodeAddress>(_end);
  if (capacity == 0 || location < imageStart || location >= imageEnd) return false;
  // /proc may be missing (a chroot, a container), and the system gives no path of
  // a page or more; a path that fills the buffer may have lost its end.
  const ssize_t length = readlink("/proc/self/exe", path, capacity - 1);
  const bool whole = length > 0 && static_cast<std::size_t>(length) < capacity - 1;
  path[whole ? length : 0] = '\0';
  const char* chosen =
      posix::executablePath(path, reinterpret_cast<const char*>(getauxval(AT_EXECFN)));
  if (chosen != path) {
    const std::size_t size = std::strlen(chosen);
    const std::size_t kept = size < capacity - 1 ? size : capacity - 1;
    std::memmove(path, chosen, kept);
    path[kept] = '\0';
  }
  base = imageStart;
  return true;
}

const char MODULE_PATH_SEPARATORS[] = "/";

// A program of its own built on these streams defines its own name.
[[gnu::weak]] extern const char PROGRAM_FILE_NAME[] = "wciecie";

namespace posix {

namespace {
// A path whose last component is a file name.
bool namesAFile(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  return path[std::strlen(path) - 1] != '/';
}
}  // namespace

const char* executablePath(const char* fromSystem, const char* fromExec) noexcept {
  if (namesAFile(fromSystem)) return fromSystem;
  if (namesAFile(fromExec)) return fromExec;
  return PROGRAM_FILE_NAME;
}

}  // namespace posix

// The terminal takes the program's bytes as they are: nothing to convert.
void toConsoleCharacters(char*, std::size_t) noexcept {}

void deliverFaultsTo(TrapHandler onTrap) noexcept {
  trapHandler = onTrap;
  // Whoever started the program may have blocked them; a fault while blocked would
  // end the process the system's way, without a report.
  sigset_t faults;
  sigemptyset(&faults);
  for (int signalNumber : FAULT_SIGNALS) sigaddset(&faults, signalNumber);
  pthread_sigmask(SIG_UNBLOCK, &faults, nullptr);
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = onFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : FAULT_SIGNALS) sigaction(signalNumber, &action, nullptr);
}

}  // namespace platform
