/*
 * Writes a count of seconds since 1970 as a UTC date and time, using integer arithmetic alone. A
 * usable epoch text takes precedence over the current time.
 */
#include "app/batch/report_date.h"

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
  const std::int64_t days = seconds / 86400;
  const std::int64_t second = seconds % 86400;
  // The civil date of a day count, in 400-year eras of 146097 days counted from
  // 0000-03-01, so that the leap day ends its year.
  const std::int64_t shifted = days + 719468;
  const std::int64_t era = shifted / 146097;
  const std::int64_t dayOfEra = shifted - era * 146097;
  // Leap days are removed before dividing by 365. The last term keeps the era's final day, 146096,
  // in year 399 instead of 400.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Second 0 has dayOfYear 306: (1530 + 2) / 153 gives 10, hence month 10 - 9 = 1, and the day is
  // 306 - 1532 / 5 + 1 = 1.
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  const std::int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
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
      // Testing the limit before each digit stops a long text before `value` can overflow; the
      // last digit is covered by the test after the loop.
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
