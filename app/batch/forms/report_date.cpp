#include "app/batch/forms/report_date.h"

#include <chrono>
#include <string_view>

namespace batch {

namespace {

void appendPadded(std::string& out, std::int64_t value, int width) {
  std::string digits = std::to_string(value);
  if (digits.size() < static_cast<std::size_t>(width))
    out.append(static_cast<std::size_t>(width) - digits.size(), '0');
  out += digits;
}

}  // namespace

std::string utcText(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  if (seconds > LATEST_REPORT_SECOND) seconds = LATEST_REPORT_SECOND;
  const std::int64_t second = seconds % 86400;
  const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{seconds / 86400}}};
  const std::int64_t year = static_cast<int>(date.year());
  const std::int64_t month = static_cast<unsigned>(date.month());
  const std::int64_t day = static_cast<unsigned>(date.day());
  std::string out;
  appendPadded(out, year, 4);
  out += '-';
  appendPadded(out, month, 2);
  out += '-';
  appendPadded(out, day, 2);
  out += ' ';
  appendPadded(out, second / 3600, 2);
  out += ':';
  appendPadded(out, second / 60 % 60, 2);
  out += ':';
  appendPadded(out, second % 60, 2);
  out += " UTC";
  return out;
}

std::string reportDate(const char* sourceDateEpoch, std::int64_t now) {
  if (sourceDateEpoch) {
    const std::string_view text = sourceDateEpoch;
    std::int64_t value = 0;
    bool valid = !text.empty();
    for (const char c : text) {
      if (c < '0' || c > '9' || value > LATEST_REPORT_SECOND) {
        valid = false;
        break;
      }
      value = value * 10 + (c - '0');
    }
    if (valid && value <= LATEST_REPORT_SECOND) return utcText(value);
  }
  return utcText(now);
}

}  // namespace batch
