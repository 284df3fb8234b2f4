#include "app/batch/system/local_time.h"

#include <chrono>
#include <ctime>

namespace batch {

std::int64_t localOffsetSeconds(std::int64_t seconds) {
  const std::time_t moment = static_cast<std::time_t>(seconds);
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &moment) != 0) return 0;
#else
  if (!localtime_r(&moment, &local)) return 0;
#endif
  // The local wall time read as if it were UTC, less the moment itself: the offset,
  // without tm_gmtoff, which not every C library has.
  const std::chrono::year_month_day date{
      std::chrono::year{local.tm_year + 1900},
      std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
      std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
  if (!date.ok()) return 0;
  const std::int64_t days = std::chrono::sys_days{date}.time_since_epoch().count();
  const std::int64_t wall =
      days * 86400 + local.tm_hour * 3600 + local.tm_min * 60 + std::int64_t{local.tm_sec};
  return wall - seconds;
}

}  // namespace batch
