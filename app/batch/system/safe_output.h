// Where the results go: standard output or a device, FIFO, socket or terminal,
// written as the rows come; or a regular file that is replaced only once the last
// row is written, so that an interrupted run leaves the earlier file as it was.
#pragma once

#include <cstddef>
#include <string>

#include "app/batch/core/texts.h"

namespace batch {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Writes every byte of a block of whole lines or returns false (and the reason
  // in `error`).
  virtual bool write(const char* data, std::size_t size) = 0;
  // After the last byte: makes the output final. False on failure (reason in `error`).
  virtual bool finish() = 0;
  // The run failed: nothing of it may remain.
  virtual void abandon() = 0;
  // What an output that cannot take back its bytes writes after them when the run
  // breaks off (abandon, or an interrupting signal) once some are out: a report's
  // notice that it is incomplete. Empty (the default) for none; set empty again once
  // the last byte is out.
  virtual void setIncompleteNotice(std::string notice) { (void)notice; }
  Text error;
  // The failed write found the pipe without a reader: no message, the run ends as
  // a filter's does.
  bool readerGone = false;
};

// Standard output, or FILE opened and written directly. SIGPIPE is ignored, so
// that a reader gone is a failed write (readerGone). Each block is written whole,
// across short writes, with the interrupting signals held off meanwhile: a signal
// never leaves half a row in a pipe.
class StreamOutput : public OutputSink {
 public:
  StreamOutput();  // standard output
  ~StreamOutput() override;
  // Writes into FILE instead (it is not created); false (with `error`) when it
  // cannot be opened.
  bool open(const std::string& path);
  bool write(const char* data, std::size_t size) override;
  bool finish() override { return true; }
  // Writes the incomplete notice, if any, after what was written (not to a reader
  // that is gone).
  void abandon() override;
  void setIncompleteNotice(std::string notice) override;

 private:
  int fd_;
  bool owned_ = false;
  bool wrote_ = false;
  // Read by the signal handler while armed: not changed then.
  std::string notice_;
};

// FILE replaced at the end. On Linux the bytes go into an unnamed file in FILE's
// folder (O_TMPFILE), which is given a temporary name only at the end and renamed
// over FILE; where the file system has no unnamed files, a named temporary (mkstemp)
// from the start, which an interrupting signal removes. The new FILE keeps the old
// one's owner and group where the process may set them, and its permissions
// without the set-user-ID, set-group-ID and sticky bits. On Windows: a temporary in
// the same folder, moved over FILE with MoveFileExW(MOVEFILE_REPLACE_EXISTING).
class ReplacedFile : public OutputSink {
 public:
  // `path`: the file itself, at the end of any symbolic links.
  explicit ReplacedFile(std::string path);
  ~ReplacedFile() override;
  // Creates the temporary; false (with `error`) when the folder does not allow it.
  bool open();
  bool write(const char* data, std::size_t size) override;
  bool finish() override;
  void abandon() override;

 private:
  std::string path_;
  std::string temporary_;  // named temporary, when there is one
  int fd_ = -1;
#ifdef _WIN32
  void* handle_ = nullptr;
#endif
};

}  // namespace batch
