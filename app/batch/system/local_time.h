// The local time zone, asked for one thing: how far local time lies from UTC at a
// given moment, for the date a report carries.
#pragma once

#include <cstdint>

namespace batch {

// The offset of local time from UTC at `seconds` since 1970-01-01 00:00 UTC, in
// seconds east of UTC (3600 in Warsaw in winter, 7200 in summer); 0 when the system
// cannot tell (no time zone set is UTC).
std::int64_t localOffsetSeconds(std::int64_t seconds);

}  // namespace batch
