/*
 * Tests whether a point number survives being written to a list line, and parses such a line,
 * stopping at its first problem.
 */
#include "app/batch/point_list.h"

#include "app/batch/message_text.h"
#include "app/batch/row_compute.h"

namespace batch {

bool fitsPointList(std::string_view nr) {
  if (nr.empty() || nr.substr(0, 3) == "\xEF\xBB\xBF") return false;
  for (char c : nr) {
    // Without the cast, UTF-8 bytes above 0x7F would be negative where char is signed and be
    // refused as control bytes.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 0x7F || c == '#' || c == ';' || c == ',') return false;
  }
  return true;
}

std::string readListPoint(std::string_view content, Separator separator,
                          std::vector<std::string_view>& fields, ListPoint& point) {
  splitFields(content, separator, fields);
  if (fields.size() < 3 || fields[0].empty()) return "a known point needs nr x y";
  // This is a view, not a copy: the text behind the field must outlive `point`. Fields after the
  // third are ignored.
  point.nr = fields[0];
  double* const xy[] = {&point.x, &point.y};
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string_view field = fields[i + 1];
    NumberRead read{NumberStatus::NotANumber, 0};
    try {
      read = readNumber(field, separator == Separator::Semicolon);
    } catch (const RowTrap& trap) {
      return trapReason(trap.className);
    }
    if (read.status == NumberStatus::NotFinite) return REASON_NOT_FINITE;
    if (read.status != NumberStatus::Ok) return "not a number: " + quotedField(field);
    *xy[i] = read.value;
  }
  return {};
}

}  // namespace batch
