// Where the results go: standard output, or a file that is replaced only once the
// last row is written, so that an interrupted run leaves the earlier file as it was.
#pragma once

#include <cstddef>
#include <string>

namespace batch {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Writes every byte or returns false (and the reason in `error`).
  virtual bool write(const char* data, std::size_t size) = 0;
  // After the last byte: makes the output final. False on failure (reason in `error`).
  virtual bool finish() = 0;
  // The run failed: nothing of it may remain.
  virtual void abandon() = 0;
  std::string error;
};

// Standard output (SIGPIPE ignored: a reader gone is a failed write).
class StandardOutput : public OutputSink {
 public:
  StandardOutput();
  bool write(const char* data, std::size_t size) override;
  bool finish() override;
  void abandon() override {}
};

// FILE replaced at the end. On Linux the bytes go into an unnamed file in FILE's
// folder (O_TMPFILE), which is given a temporary name only at the end and renamed
// over FILE; where the file system has no unnamed files, a named temporary (mkstemp)
// from the start. SIGINT, SIGTERM and SIGHUP remove a named temporary and then end
// the process as the signal would. On Windows: a temporary in the same folder, moved
// over FILE with MoveFileExW(MOVEFILE_REPLACE_EXISTING).
class ReplacedFile : public OutputSink {
 public:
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
  void* handle_ = nullptr;  // Windows
};

}  // namespace batch
