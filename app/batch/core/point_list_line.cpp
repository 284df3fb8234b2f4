#include "app/batch/core/point_list_line.h"

#include "app/batch/core/column_names.h"
#include "app/batch/core/quoted_text.h"
#include "app/batch/core/row_failures.h"

namespace batch {

namespace {

// A list's columns as a header names them; h, code and status are taken by name
// alone.
constexpr FormColumn LIST_HEADER[] = {
    {ColumnName::Nr, "nr", true},      {ColumnName::X, "x", true},
    {ColumnName::Y, "y", true},        {ColumnName::H, "h", false},
    {ColumnName::Code, "code", false}, {ColumnName::Status, "status", false},
};

// A no-value mark: how the combined list writes an h or code it does not have, so
// that a blank-separated line keeps its fields in place.
constexpr std::string_view NONE_MARK = "-";

// A coordinate or a height of a list line: a spreadsheet's digit groups are taken in
// ';' and tab lists as in the rows. The problem, or an empty text with `value` set.
Text readListNumber(std::string_view field, Separator separator, double& value) {
  NumberRead read{NumberStatus::NotANumber, 0};
  std::string joined;
  const bool groups = separator == Separator::Semicolon || separator == Separator::Tab;
  try {
    read =
        readNumber(groups ? joinDigitGroups(field, joined) : field, separator != Separator::Comma);
  } catch (const RowTrap& trap) {
    return trapReason(trap);
  }
  if (read.status == NumberStatus::NotFinite) return TextCode::NotFinite;
  if (read.status != NumberStatus::Ok)
    return Text(holdsNoBreakSpace(field) ? TextCode::NotANumberGrouped : TextCode::NotANumber,
                quotedField(field));
  value = read.value;
  return {};
}

}  // namespace

Header readListHeader(const std::vector<std::string_view>& fields, bool decimalComma,
                      ListLayout& layout, Text& note) {
  if (!isHeader(fields, LIST_HEADER, LIST_SHAPE, decimalComma, AngleUnit::Gon)) return Header::None;
  std::vector<int> position;
  const Header header = placeColumns(fields, LIST_HEADER, position, note);
  layout = ListLayout{position[0], position[1], position[2], position[3], position[4]};
  return header;
}

Text readListPoint(std::string_view content, Separator separator, const ListLayout& layout,
                   std::vector<std::string_view>& fields, ListPoint& point) {
  splitFields(content, separator, fields);
  const auto at = [&](int position) {
    return position >= 0 && static_cast<std::size_t>(position) < fields.size()
               ? fields[static_cast<std::size_t>(position)]
               : std::string_view();
  };
  if (at(layout.nr).empty() || at(layout.x).empty() || at(layout.y).empty())
    return TextCode::KnownPointNeedsNrXY;
  point.nr = at(layout.nr);
  Text wrong = readListNumber(at(layout.x), separator, point.x);
  if (wrong.empty()) wrong = readListNumber(at(layout.y), separator, point.y);
  if (!wrong.empty()) return wrong;
  const std::string_view h = at(layout.h);
  point.hasH = !h.empty() && h != NONE_MARK;
  if (point.hasH) {
    wrong = readListNumber(h, separator, point.h);
    if (wrong.code == TextCode::NotANumber || wrong.code == TextCode::NotANumberGrouped)
      return Text(TextCode::HeightNotANumber, quotedField(h));
    if (!wrong.empty()) return wrong;
  }
  point.code = at(layout.code);
  if (point.code == NONE_MARK) point.code = {};
  return {};
}

}  // namespace batch
