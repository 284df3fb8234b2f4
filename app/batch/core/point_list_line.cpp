#include "app/batch/core/point_list_line.h"

#include "app/batch/core/column_names.h"
#include "app/batch/core/quoted_text.h"
#include "app/batch/core/row_failures.h"

namespace batch {

namespace {

// A list's columns as a header names them; h and code are taken by name alone.
constexpr FormColumn LIST_HEADER[] = {
    {ColumnName::Nr, "nr", true}, {ColumnName::X, "x", true},        {ColumnName::Y, "y", true},
    {ColumnName::H, "h", false},  {ColumnName::Code, "code", false},
};

}  // namespace

Header readListHeader(const std::vector<std::string_view>& fields, bool decimalComma,
                      ListLayout& layout, Text& note) {
  if (!isHeader(fields, LIST_HEADER, LIST_SHAPE, decimalComma, AngleUnit::Gon)) return Header::None;
  std::vector<int> position;
  const Header header = placeColumns(fields, LIST_HEADER, position, note);
  layout = ListLayout{position[0], position[1], position[2]};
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
  double* const xy[] = {&point.x, &point.y};
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string_view field = at(i == 0 ? layout.x : layout.y);
    NumberRead read{NumberStatus::NotANumber, 0};
    // A spreadsheet's digit groups, in ';' and tab lists as in the rows.
    std::string joined;
    const bool groups = separator == Separator::Semicolon || separator == Separator::Tab;
    try {
      read = readNumber(groups ? joinDigitGroups(field, joined) : field,
                        separator != Separator::Comma);
    } catch (const RowTrap& trap) {
      return trapReason(trap);
    }
    if (read.status == NumberStatus::NotFinite) return TextCode::NotFinite;
    if (read.status != NumberStatus::Ok)
      return Text(holdsNoBreakSpace(field) ? TextCode::NotANumberGrouped : TextCode::NotANumber,
                  quotedField(field));
    *xy[i] = read.value;
  }
  return {};
}

}  // namespace batch
