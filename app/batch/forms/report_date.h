// The date a report carries: the time of the run, or the one SOURCE_DATE_EPOCH sets
// so that two runs over the same field books give the same bytes. Written in UTC
// from the seconds alone, with no time zone or C library clock in between, so that
// every build of the program (the browser's included) writes the same text.
#pragma once

#include <cstdint>
#include <string>

namespace batch {

// The latest second written: 9999-12-31 23:59:59 UTC.
inline constexpr std::int64_t LATEST_REPORT_SECOND = 253402300799;

// Seconds since 1970-01-01 00:00 UTC (0 to LATEST_REPORT_SECOND) as
// "YYYY-MM-DD HH:MM:SS UTC".
std::string utcText(std::int64_t seconds);

// The value of SOURCE_DATE_EPOCH (null when unset) when it is valid: decimal digits
// alone, at most LATEST_REPORT_SECOND; else `now`. Either as utcText writes it.
std::string reportDate(const char* sourceDateEpoch, std::int64_t now);

}  // namespace batch
