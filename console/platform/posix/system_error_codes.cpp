#include "console/platform/posix/system_error_codes.h"

#include <cerrno>

namespace platform::posix {
namespace {

struct ErrnoTranslation {
  int errnoValue;
  std::int32_t code;
};

// Reports show the home platform's numbers, so the same fault reads the same
// everywhere. Codes: 1 invalid function, 5 access denied, 6 invalid handle,
// 87 invalid parameter, 112 disk full, 232 pipe being closed.
constexpr ErrnoTranslation ERRNO_TRANSLATIONS[] = {
    {EACCES, 5},  {EPERM, 5},   {EBADF, 6},  {ENOSPC, 112}, {EDQUOT, 112},
    {EFBIG, 112}, {EPIPE, 232}, {EISDIR, 1}, {EINVAL, 87},
};

// An I/O device error: EIO itself, and whatever else a device may answer, so that
// no raw errno value ever reaches a report.
constexpr std::int32_t IO_DEVICE_ERROR = 1117;

}  // namespace

std::int32_t systemErrorCode(int errnoValue) noexcept {
  for (const ErrnoTranslation& row : ERRNO_TRANSLATIONS) {
    if (row.errnoValue == errnoValue) return row.code;
  }
  return IO_DEVICE_ERROR;
}

}  // namespace platform::posix
