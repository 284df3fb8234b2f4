#include "console/console_streams.h"

#include <cstring>

#include "console/number_io.h"

namespace {
constexpr char CR = 13;
constexpr char LF = 10;

// Constant-initialised: the streams exist before anything runs and are opened by
// their first use.
constinit ConsoleInput theConsoleInput;
constinit ConsoleOutput theConsoleOutput;
}  // namespace

ConsoleInput& consoleInput() {
  return theConsoleInput;
}
ConsoleOutput& consoleOutput() {
  return theConsoleOutput;
}

bool ConsoleInput::open() {
  handle_ = platform::standardHandle(platform::StandardStream::Input);
  if (handle_ == platform::NO_HANDLE) {
    pendingIoError = IO_INPUT_NOT_OPEN;
    return false;  // tried again by the next read
  }
  isOpen_ = true;
  return true;
}

// One system read into the emptied buffer; false when it brought nothing to read.
bool ConsoleInput::refill() {
  position_ = 0;
  fill_ = 0;
  platform::ReadResult result = platform::readBytes(handle_, buffer_, CONSOLE_BUFFER_SIZE);
  if (result.error == platform::BROKEN_PIPE_ERROR) result = {0, 0};
  if (result.error != 0) {
    pendingIoError = result.error;
    return false;
  }
  if (result.count == 0) {
    // Makes the end final: no further system read is ever made.
    buffer_[0] = END_OF_INPUT_CHARACTER;
    fill_ = 1;
    return false;
  }
  fill_ = result.count;
  return true;
}

int ConsoleInput::readChar() {
  if (!isOpen_ && !open()) return END_OF_INPUT;
  if (position_ == fill_ && !refill()) return END_OF_INPUT;
  const unsigned char c = buffer_[position_];
  if (c == END_OF_INPUT_CHARACTER) return END_OF_INPUT;
  ++position_;
  return c;
}

void ConsoleInput::unreadChar() {
  if (position_ > 0) --position_;
}

// A line ends at LF, at CR LF, or at CR followed by end of input; a CR followed by
// anything else is part of the line.
void ConsoleInput::skipLine() {
  for (;;) {
    int c = readChar();
    if (c == LF || c == END_OF_INPUT) return;
    if (c != CR) continue;
    c = readChar();
    if (c == LF || c == END_OF_INPUT) return;
    unreadChar();
  }
}

bool ConsoleOutput::open() {
  handle_ = platform::standardHandle(platform::StandardStream::Output);
  const platform::DeviceKind kind = handle_ == platform::NO_HANDLE
                                        ? platform::DeviceKind::Undetermined
                                        : platform::deviceKind(handle_);
  if (kind == platform::DeviceKind::Undetermined) {
    pendingIoError = IO_OUTPUT_NOT_OPEN;
    return false;  // tried again by the next write
  }
  isCharacterDevice_ = kind == platform::DeviceKind::Character;
  isOpen_ = true;
  return true;
}

// The buffer counts as empty afterwards even when the write failed: those bytes
// are lost, and the code says so at the statement's check.
bool ConsoleOutput::writeOut() {
  const std::int32_t error = platform::writeBytes(handle_, buffer_, fill_);
  fill_ = 0;
  if (error == 0) return true;
  pendingIoError = error;
  return false;
}

void ConsoleOutput::writeText(const char* bytes, std::size_t count) {
  if (!isOpen_ && !open()) return;
  while (count > 0) {
    const std::size_t room = CONSOLE_BUFFER_SIZE - fill_;
    const std::size_t taken = count < room ? count : room;
    std::memcpy(buffer_ + fill_, bytes, taken);
    fill_ += taken;
    bytes += taken;
    count -= taken;
    // A failed write-out drops the rest of the text along with the buffer.
    if (fill_ == CONSOLE_BUFFER_SIZE && !writeOut()) return;
  }
}

void ConsoleOutput::writeText(const char* text) {
  writeText(text, std::strlen(text));
}

void ConsoleOutput::writeText(char c) {
  writeText(&c, 1);
}

void ConsoleOutput::writeLine() {
  constexpr char LINE_END[] = {CR, LF};
  writeText(LINE_END, sizeof LINE_END);
  endWrite();
}

// To a file or a pipe the text waits for a full buffer, so a run costs few writes;
// on a console the user must see each prompt before typing the answer.
void ConsoleOutput::endWrite() {
  if (isOpen_ && isCharacterDevice_ && fill_ > 0) writeOut();
}

void ConsoleOutput::flushOutput() {
  if (isOpen_ && fill_ > 0) writeOut();
}
