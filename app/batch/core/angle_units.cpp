#include "app/batch/core/angle_units.h"

#include <cmath>

#include "numerics/extended_arithmetic.h"
#include "numerics/number_text.h"

namespace batch {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A run of digits read by the number text: exact for whole numbers of up to 19
// digits, an empty run is 0.
Extended digitsValue(std::string_view digits) {
  if (digits.empty()) return extFromDouble(0.0);
  return textToReal(digits.data(), digits.size()).value;
}

// Seconds written as digits, optionally with a point and decimals (`45`, `45.5`).
Extended secondsValue(std::string_view text) {
  return textToReal(text.data(), text.size()).value;
}

bool hasDigit(std::string_view text) {
  for (char c : text)
    if (isDigit(c)) return true;
  return false;
}

DmsRead fromParts(std::string_view degrees, std::string_view minutes, std::string_view seconds,
                  bool negative) {
  const Extended sixty = extFromDouble(60.0);
  const Extended mm = digitsValue(minutes);
  if (!extLess(mm, sixty)) return {DmsStatus::MinutesTooLarge, 0.0};
  const Extended ss = secondsValue(seconds);
  if (!extLess(ss, sixty)) return {DmsStatus::SecondsTooLarge, 0.0};
  // Whole degrees and minutes make whole seconds, exact in extended; the seconds'
  // decimals are the one rounding.
  const Extended total = extAdd(extAdd(extMul(digitsValue(degrees), 3600.0), extMul(mm, 60.0)), ss);
  return {DmsStatus::Ok, negative ? extNegate(total) : total};
}

// D-MM-SS[.s]: three parts, digits only but for one point in the seconds.
DmsRead readDashed(std::string_view text, bool negative) {
  std::string_view parts[3];
  std::size_t count = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dash = text.find('-', start);
    if (count == 3) return {DmsStatus::NotANumber, 0.0};
    parts[count++] = text.substr(start, dash == std::string_view::npos ? dash : dash - start);
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  for (std::size_t i = 0; i < count; ++i) {
    int points = 0;
    for (char c : parts[i]) {
      if (c == '.') ++points;
      if (!isDigit(c) && c != '.') return {DmsStatus::NotANumber, 0.0};
    }
    if (points > (i == 2 ? 1 : 0)) return {DmsStatus::NotANumber, 0.0};
  }
  for (std::size_t i = 0; i < 3; ++i)
    if (i >= count || !hasDigit(parts[i])) return {DmsStatus::MissingPart, 0.0};
  return fromParts(parts[0], parts[1], parts[2], negative);
}

// D.MMSSs: the digits after the point, padded with zeros, are MM, SS and the
// seconds' decimals.
DmsRead readCalculatorForm(std::string_view text, bool negative) {
  const std::size_t point = text.find('.');
  const std::string_view degrees = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  for (char c : degrees)
    if (!isDigit(c)) return {DmsStatus::NotANumber, 0.0};
  for (char c : fraction)
    if (!isDigit(c)) return {DmsStatus::NotANumber, 0.0};
  if (degrees.empty() && fraction.empty()) return {DmsStatus::NotANumber, 0.0};
  char minutes[2] = {'0', '0'};
  char seconds[NUMBER_TOKEN_MAX + 1] = {'0', '0'};
  std::size_t secondsLength = 2;
  for (std::size_t i = 0; i < fraction.size(); ++i) {
    if (i < 2) {
      minutes[i] = fraction[i];
    } else if (i < 4) {
      seconds[i - 2] = fraction[i];
    } else {
      if (i == 4) seconds[secondsLength++] = '.';
      seconds[secondsLength++] = fraction[i];
    }
  }
  return fromParts(degrees, std::string_view(minutes, 2), std::string_view(seconds, secondsLength),
                   negative);
}

}  // namespace

const char* writtenAngleUnit(AngleUnit unit) {
  return unit == AngleUnit::Gon ? "gon" : "deg";
}

double degreesToGon(double degrees) {
  return storeDouble(extDiv(extMul(degrees, 10.0), 9.0));
}

double secondsToGon(Extended seconds) {
  return storeDouble(extDiv(seconds, 3240.0));
}

double secondsToCc(double seconds) {
  return storeDouble(extDiv(extMul(seconds, 250.0), 81.0));
}

Extended gonInWrittenUnit(double gon, AngleUnit unit) {
  if (unit == AngleUnit::Gon || !std::isfinite(gon)) return gon;
  return extDiv(extMul(gon, 9.0), 10.0);
}

DmsRead readDms(std::string_view field, bool decimalComma) {
  if (field.empty() || field.size() > static_cast<std::size_t>(NUMBER_TOKEN_MAX))
    return {DmsStatus::NotANumber, 0.0};
  char buffer[NUMBER_TOKEN_MAX];
  for (std::size_t i = 0; i < field.size(); ++i)
    buffer[i] = decimalComma && field[i] == ',' ? '.' : field[i];
  std::string_view text(buffer, field.size());
  // The sign belongs to the whole angle: -0-30-00 is half a degree below zero.
  const bool negative = text.front() == '-';
  if (text.front() == '-' || text.front() == '+') text.remove_prefix(1);
  if (text.find('-') != std::string_view::npos) return readDashed(text, negative);
  return readCalculatorForm(text, negative);
}

}  // namespace batch
