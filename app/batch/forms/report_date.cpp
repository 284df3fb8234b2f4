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

// The date and time at the offset, with `between` between them, then the offset.
std::string written(std::int64_t seconds, std::int64_t offsetSeconds, char between) {
  if (offsetSeconds > LARGEST_OFFSET_SECONDS || offsetSeconds < -LARGEST_OFFSET_SECONDS)
    offsetSeconds = 0;
  // To the nearest minute, halves away from zero.
  const std::int64_t minutes =
      offsetSeconds >= 0 ? (offsetSeconds + 30) / 60 : -((-offsetSeconds + 30) / 60);
  if (seconds < 0) seconds = 0;
  if (seconds > LATEST_REPORT_SECOND) seconds = LATEST_REPORT_SECOND;
  // A moment near either end keeps its offset: the local time may then lie a day
  // before 1970 or after 9999, which the calendar below still writes.
  const std::int64_t local = seconds + minutes * 60;
  const std::int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
  const std::int64_t second = local - days * 86400;
  const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
  std::string out;
  appendPadded(out, static_cast<int>(date.year()), 4);
  out += '-';
  appendPadded(out, static_cast<unsigned>(date.month()), 2);
  out += '-';
  appendPadded(out, static_cast<unsigned>(date.day()), 2);
  out += between;
  appendPadded(out, second / 3600, 2);
  out += ':';
  appendPadded(out, second / 60 % 60, 2);
  out += ':';
  appendPadded(out, second % 60, 2);
  if (between == ' ') out += ' ';
  out += minutes < 0 ? '-' : '+';
  const std::int64_t magnitude = minutes < 0 ? -minutes : minutes;
  appendPadded(out, magnitude / 60, 2);
  out += ':';
  appendPadded(out, magnitude % 60, 2);
  return out;
}

}  // namespace

std::string dateText(std::int64_t seconds, std::int64_t offsetSeconds) {
  return written(seconds, offsetSeconds, ' ');
}

std::string isoDateText(std::int64_t seconds, std::int64_t offsetSeconds) {
  return written(seconds, offsetSeconds, 'T');
}

ReportMoment reportMoment(const char* sourceDateEpoch, std::int64_t now, std::int64_t nowOffset) {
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
    if (valid && value <= LATEST_REPORT_SECOND) return {value, 0};
  }
  return {now, nowOffset};
}

}  // namespace batch
