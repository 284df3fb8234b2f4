// The date a report carries: the time of the run in local time with its offset from
// UTC, or the moment SOURCE_DATE_EPOCH sets, written with +00:00 so that two runs
// over the same field books give the same bytes in any time zone. Written from the
// seconds and the offset alone (the system's time zone is asked for the offset
// only, in system/), so that every build of the program writes the same text for
// the same moment.
#pragma once

#include <cstdint>
#include <string>

namespace batch {

// The latest second written: 9999-12-31 23:59:59 UTC.
inline constexpr std::int64_t LATEST_REPORT_SECOND = 253402300799;

// The most a local time may lie from UTC: a day (the real offsets stay within 14
// hours); a larger one is taken as none.
inline constexpr std::int64_t LARGEST_OFFSET_SECONDS = 86400;

// Seconds since 1970-01-01 00:00 UTC (0 to LATEST_REPORT_SECOND) at the local
// offset `offsetSeconds` (east of UTC positive) as "YYYY-MM-DD HH:MM:SS +HH:MM":
// the local wall time and the offset, in whole minutes (an offset with seconds, of
// some historical zone, is taken to its minute, and the time with it, so that the
// text still names the very moment). Apart: the same in ISO 8601 form
// ("YYYY-MM-DDTHH:MM:SS+HH:MM"), for a machine.
std::string dateText(std::int64_t seconds, std::int64_t offsetSeconds);
std::string isoDateText(std::int64_t seconds, std::int64_t offsetSeconds);

// The moment of a report: that of SOURCE_DATE_EPOCH (null when unset) when it is
// valid (decimal digits alone, at most LATEST_REPORT_SECOND), at offset 0; else
// `now` at `nowOffset`.
struct ReportMoment {
  std::int64_t seconds = 0;
  std::int64_t offsetSeconds = 0;
};
ReportMoment reportMoment(const char* sourceDateEpoch, std::int64_t now, std::int64_t nowOffset);

}  // namespace batch
