// The two console streams: ConsoleInput on standard input and ConsoleOutput on
// standard output, each with a 128-byte buffer, opened at first use.
//
// Neither raises: a failed operation leaves its code in pendingIoError and the
// statement carries on; the dialogue's checkIoResult after the statement ends the run.
#pragma once

#include <cstddef>

#include "console/io_error.h"
#include "console/platform.h"

inline constexpr std::size_t CONSOLE_BUFFER_SIZE = 128;
inline constexpr char END_OF_INPUT_CHARACTER = 26;  // Ctrl+Z: end of input, for good

class ConsoleInput {
 public:
  // The next byte (0..255), or END_OF_INPUT (-1, declared in console/number_io.h
  // with the number adapters, which read any character source).
  int readChar();
  // Steps back over the byte the last readChar returned (never after end of input).
  void unreadChar();
  // Discards everything up to and including the end of the current line.
  void skipLine();

 private:
  bool open();
  bool refill();

  platform::Handle handle_ = platform::NO_HANDLE;
  bool isOpen_ = false;
  // The unread bytes are buffer_[position_, fill_). A 26 there marks the final end
  // of input: it is never consumed, so every later read sees it again.
  std::size_t position_ = 0;
  std::size_t fill_ = 0;
  unsigned char buffer_[CONSOLE_BUFFER_SIZE] = {};
};

class ConsoleOutput {
 public:
  void writeText(const char* bytes, std::size_t count);
  void writeText(const char* text);  // NUL-terminated
  void writeText(char c);
  // CR LF, then endWrite.
  void writeLine();
  // Ends an output statement: on a character device the buffer is written out.
  void endWrite();
  // Writes out whatever the buffer holds, whatever the device.
  void flushOutput();

 private:
  bool open();
  bool writeOut();

  platform::Handle handle_ = platform::NO_HANDLE;
  bool isOpen_ = false;
  // Settled when the stream opens: on a character device every statement's text
  // is shown when the statement ends; elsewhere it waits for a full buffer.
  bool isCharacterDevice_ = false;
  std::size_t fill_ = 0;
  char buffer_[CONSOLE_BUFFER_SIZE] = {};
};

// The run's two streams.
ConsoleInput& consoleInput();
ConsoleOutput& consoleOutput();
