#include "app/batch/core/output_style.h"

#include <iterator>

namespace batch {

namespace {

// The columns of CSV and TSV, in their order: the header names them, a point fills
// them, a failed row fills the first and the last.
constexpr const char* TABLE_COLUMNS[] = {"nr",      "x",     "y",         "gamma_gon",
                                         "diff_mm", "mx_mm", "my_mm",     "mp_mm",
                                         "a_mm",    "b_mm",  "theta_gon", "status"};
static_assert(std::size(TABLE_COLUMNS) == TABLE_COLUMN_COUNT);

}  // namespace

int tableColumnCount() {
  return TABLE_COLUMN_COUNT;
}

std::string columnName(std::string_view name, AngleUnit angles) {
  constexpr std::string_view GON = "_gon";
  std::string column(name);
  if (name.size() >= GON.size() && name.substr(name.size() - GON.size()) == GON) {
    column.resize(name.size() - GON.size() + 1);
    column += writtenAngleUnit(angles);
  }
  return column;
}

std::string tableColumnName(int column, AngleUnit angles) {
  return columnName(TABLE_COLUMNS[column], angles);
}

int tableColumn(std::string_view name, AngleUnit angles) {
  for (int column = 0; column < TABLE_COLUMN_COUNT; ++column)
    if (name == tableColumnName(column, angles)) return column;
  return -1;
}

}  // namespace batch
