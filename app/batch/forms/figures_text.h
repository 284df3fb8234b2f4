// The figures of the results as every form writes them: a coordinate, an angle in
// the results' unit, and each column of the table for a point or a failed row. The
// list, the tables, DXF, GeoJSON and the HTML report all take their digits here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/batch/core/angle_units.h"
#include "app/batch/core/output_style.h"
#include "app/batch/core/row_compute.h"
#include "numerics/number_text.h"

namespace batch {

// The list's figures are as wide as the dialogue's coordinates.
inline constexpr int DIALOGUE_WIDTH = 7;

// A number's text without the blanks that pad it to its width.
inline std::string_view numberText(const NumberText& text) {
  std::string_view view(text.text, static_cast<std::size_t>(text.length));
  while (!view.empty() && view.front() == ' ') view.remove_prefix(1);
  return view;
}

// A coordinate and an angle (given in grads, written in the unit of the results) as
// every form writes them: the digits of the CSV's x and gamma columns.
std::string coordinateText(double value, int decimals);
std::string angleText(double gon, AngleUnit angles);

// What one column holds for a point or a failed row: nothing, a number's digits (the
// program's own text, with a decimal point) or text from the input or the status.
// Unformed is a figure that applies but came out infinite or not a number (the
// accuracy of coordinates near the double range): no reader takes "+Inf" or "Nan",
// so `text` is left empty and each form says so in its own way (an empty field, null,
// a word of the report).
enum class FieldKind { Empty, Number, Text, Unformed };
FieldKind pointField(std::string& text, const OutputStyle& style, int column, std::string_view nr,
                     const PointResult& point);
// The status column holds the reason in English, whatever the language of the
// messages: scripts read it.
FieldKind failedField(std::string& text, int column, std::string_view nr, const Text& reason);

}  // namespace batch
