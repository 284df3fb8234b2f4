#include "app/batch/system/signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "app/batch/system/wide_names.h"
#else
#include <pthread.h>
#include <unistd.h>
#endif

namespace batch {

namespace {

#ifdef _WIN32
constexpr int INTERRUPTS[] = {SIGINT, SIGTERM, SIGBREAK};
#else
constexpr int INTERRUPTS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
bool brokenPipeIgnoredAtStart = false;
#endif

// Who may go on: FREE, a block being written (HELD), or the run ending by a signal
// (ENDING). A handler that finds the block held leaves its signal in `pending`,
// and the end of the block ends the run. Lock-free atomics are safe in a handler.
enum : int { FREE, HELD, ENDING };
std::atomic<int> state{FREE};
std::atomic<int> pending{0};

// A fixed buffer: a handler may only read what is there already. Windows takes the
// name in UTF-16, converted here rather than in the handler.
#ifdef _WIN32
wchar_t temporaryName[4096];
#else
char temporaryName[4096];
#endif
std::atomic<bool> temporaryNamed{false};

// The notice that ends a report on standard output broken off by a signal.
std::atomic<const char*> noticeData{nullptr};
std::atomic<std::size_t> noticeSize{0};
std::atomic<int> noticeFd{-1};

void writeNotice() {
  const char* data = noticeData.load();
  std::size_t size = noticeSize.load();
  const int fd = noticeFd.load();
  if (data == nullptr || fd < 0) return;
  while (size > 0) {
#ifdef _WIN32
    const int n = _write(fd, data, static_cast<unsigned>(size));
#else
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
#endif
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

[[noreturn]] void endBySignal(int signalNumber) {
  writeNotice();
  if (temporaryNamed.load()) {
#ifdef _WIN32
    DeleteFileW(temporaryName);
#else
    unlink(temporaryName);
#endif
  }
  std::signal(signalNumber, SIG_DFL);
#ifndef _WIN32
  // Inside the handler the signal is blocked: let the raise below take effect.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
#endif
  std::raise(signalNumber);
  std::_Exit(128 + signalNumber);
}

extern "C" void onInterrupt(int signalNumber) {
  pending.store(signalNumber);
  int expected = FREE;
  if (state.compare_exchange_strong(expected, ENDING)) endBySignal(signalNumber);
  // A block is being written: its end ends the run.
}

[[noreturn]] void waitForTheEnd() {
  for (;;) {
#ifdef _WIN32
    Sleep(INFINITE);
#else
    pause();
#endif
  }
}

}  // namespace

void takeOverSignals() {
#ifdef _WIN32
  for (int s : INTERRUPTS)
    if (std::signal(s, onInterrupt) == SIG_IGN) std::signal(s, SIG_IGN);
#else
  std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction old {};
  sigaction(SIGPIPE, nullptr, &old);
  brokenPipeIgnoredAtStart = old.sa_handler == SIG_IGN;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int s : INTERRUPTS) sigaddset(&action.sa_mask, s);
  for (int s : INTERRUPTS) {
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
#endif
}

HeldSignals::HeldSignals() {
  int expected = FREE;
  // Another thread's handler is ending the run: nothing more may be written.
  if (!state.compare_exchange_strong(expected, HELD)) waitForTheEnd();
}

HeldSignals::~HeldSignals() {
  state.store(FREE);
  const int signalNumber = pending.load();
  if (signalNumber != 0) {
    state.store(ENDING);
    endBySignal(signalNumber);
  }
}

void setTemporaryToRemove(const std::string& name) {
  temporaryNamed.store(false);
#ifdef _WIN32
  const std::wstring wide = wideText(name);
  if (wide.size() >= sizeof temporaryName / sizeof temporaryName[0]) return;
  std::memcpy(temporaryName, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
#else
  if (name.size() >= sizeof temporaryName) return;
  std::memcpy(temporaryName, name.c_str(), name.size() + 1);
#endif
  temporaryNamed.store(true);
}

void setNoticeOnSignal(int fd, const char* data, std::size_t size) {
  noticeData.store(nullptr);
  noticeFd.store(fd);
  noticeSize.store(size);
  noticeData.store(data);
}

void clearNoticeOnSignal() {
  noticeData.store(nullptr);
}

void clearTemporaryToRemove() {
  temporaryNamed.store(false);
}

void ignoreBrokenPipeSignal() {
#ifndef _WIN32
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

void endForBrokenPipe() {
#ifndef _WIN32
  if (!brokenPipeIgnoredAtStart) {
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGPIPE);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(SIGPIPE);
  }
#endif
  std::_Exit(1);
}

}  // namespace batch
