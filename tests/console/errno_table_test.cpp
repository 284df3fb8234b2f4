// The one translation from errno to the codes a failed read or write leaves pending.
#include <gtest/gtest.h>

#include <cerrno>

#include "console/platform/posix/system_error_codes.h"

namespace {

struct Translation {
  int errnoValue;
  std::int32_t code;
};

const Translation TRANSLATIONS[] = {
    {EACCES, 5},        {EPERM, 5},  {EBADF, 6},   {ENOSPC, 112}, {EDQUOT, 112}, {EFBIG, 112},
    {EPIPE, 232},       {EISDIR, 1}, {EINVAL, 87}, {EIO, 1117},   {ENXIO, 1117}, {ENOENT, 1117},
    {ECONNRESET, 1117}, {0, 1117},   {-1, 1117},   {4095, 1117},
};

TEST(ErrnoTable, EachErrnoGetsItsHomePlatformCode) {
  for (const Translation& t : TRANSLATIONS) {
    EXPECT_EQ(platform::posix::systemErrorCode(t.errnoValue), t.code) << "errno " << t.errnoValue;
  }
}

}  // namespace
