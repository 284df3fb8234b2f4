/*
 * Turns a pending I/O code into a raised failure. raiseIoFailure, the slow path of checkIoResult,
 * has createIoFailure take the code and pick its text, then raises the result at the caller's
 * check site.
 */
#include "console/io_error.h"

#include "failures/bounded_text.h"

namespace {

struct IoMessage {
  std::int32_t code;
  const char* text;
};

// The I/O message table, searched from its first row. The names keep the string
// table's identifiers of the texts.
constexpr const char* S_FILE_NOT_FOUND = "File not found";            // 65522
constexpr const char* S_INVALID_FILENAME = "Invalid filename";        // 65523
constexpr const char* S_TOO_MANY_OPEN_FILES = "Too many open files";  // 65524
constexpr const char* S_ACCESS_DENIED = "File access denied";         // 65525
constexpr const char* S_END_OF_FILE = "Read beyond end of file";      // 65526
constexpr const char* S_DISK_FULL = "Disk full";                      // 65527
constexpr const char* S_INVALID_INPUT = "Invalid numeric input";      // 65528
constexpr const char* S_IO_ERROR_PREFIX = "I/O error ";               // 65521, "I/O error %d"

// Codes without a row, such as 104 and 105, get the numbered text instead.
constexpr IoMessage IO_MESSAGES[] = {
    {2, S_FILE_NOT_FOUND},  {3, S_INVALID_FILENAME}, {4, S_TOO_MANY_OPEN_FILES},
    {5, S_ACCESS_DENIED},   {100, S_END_OF_FILE},    {101, S_DISK_FULL},
    {106, S_INVALID_INPUT},
};

}  // namespace

EInOutError createIoFailure() noexcept {
  const std::int32_t code = pendingIoError;
  // Cleared before the failure is raised, because showFailure calls checkIoResult again and would
  // otherwise raise the same code instead of reporting it.
  pendingIoError = 0;
  for (const IoMessage& row : IO_MESSAGES) {
    if (row.code == code) return EInOutError(row.text, code);
  }
  // "I/O error %d".
  char message[32];
  // The prefix has 10 characters and a 32-bit number at most 11, so the text fits with its
  // terminator.
  BoundedText(message).text(S_IO_ERROR_PREFIX).decimal(code);
  return EInOutError(message, code);
}

namespace io_detail {
void raiseIoFailure(std::uintptr_t site) {
  raiseFailure(createIoFailure(), site);
}
}  // namespace io_detail
