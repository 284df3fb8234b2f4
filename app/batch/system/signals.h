// How the program meets signals. A signal that was ignored when the program
// started stays ignored (nohup, a script's background jobs). SIGXFSZ is ignored,
// so that a file-size limit is a write error like a full disk. SIGINT, SIGTERM,
// SIGHUP and SIGQUIT (on Windows SIGINT, SIGTERM and SIGBREAK) end the run as the
// signal would, after removing a named temporary; while a block of whole rows is
// being written they wait for its end, so that a reader never gets half a row.
#pragma once

#include <cstddef>
#include <string>

namespace batch {

// Called first in main, before any thread is started.
void takeOverSignals();

// While one is alive, an interrupting signal waits; it ends the run when the last
// byte of the block is out. Only the main thread holds signals.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
};

// The named temporary that an interrupting signal removes; set and cleared while
// signals are held, together with the step that names or renames the file.
void setTemporaryToRemove(const std::string& name);
void clearTemporaryToRemove();

// The bytes an interrupting signal writes to `fd` before it ends the run (between
// two blocks, as every ending is); `data` stays as it is until cleared.
void setNoticeOnSignal(int fd, const char* data, std::size_t size);
void clearNoticeOnSignal();

// For writing into a pipe: SIGPIPE ignored, so that a reader gone is a write that
// fails with EPIPE, and the writer can end as a filter does.
void ignoreBrokenPipeSignal();

// The reader of the results is gone (`wciecie-batch big.txt | head -1`): the run
// ends quietly, by SIGPIPE, or with exit code 1 when SIGPIPE was ignored at start.
// Nothing is destroyed on the way, so running worker threads do not matter.
[[noreturn]] void endForBrokenPipe();

}  // namespace batch
