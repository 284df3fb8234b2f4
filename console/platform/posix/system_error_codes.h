// The one translation from this system's errno values to the home platform's
// system error codes, which are what a failed read or write leaves pending.
#pragma once

#include <cstdint>

namespace platform::posix {

// The code left pending for a read or write that failed with `errnoValue`.
std::int32_t systemErrorCode(int errnoValue) noexcept;

}  // namespace platform::posix
