#include "app/batch/io/known_points.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/batch/core/distinct_figures.h"
#include "app/batch/core/point_list_line.h"
#include "app/batch/core/quoted_text.h"
#include "app/batch/core/row_compute.h"
#include "app/batch/core/row_parser.h"
#include "app/batch/io/line_reader.h"
#include "app/batch/system/diagnostics.h"
#include "app/batch/system/input_files.h"

namespace batch {

namespace {

// Where a point of the lists was first given: its list (an index into the names)
// and line.
struct FirstPlace {
  std::size_t list;
  std::uint64_t line;
};
using FirstPlaces = std::unordered_map<std::string, FirstPlace>;

// The list `names[list]` into `points`, which holds the lists before it; `first`
// holds where each of them was given first.
void loadList(const std::vector<std::string>& names, std::size_t list, Encoding encoding,
              PointMap& points, FirstPlaces& first, std::vector<ListedPoint>* listed) {
  const std::string& name = names[list];
  Input input = openInput(name);
  LineReader reader(input.fd, encoding);
  std::string_view line;
  std::vector<std::string_view> fields;
  // A point list keeps its own separator, whatever the rows use.
  Separator separator = Separator::Automatic;
  bool decided = false;
  ListLayout layout;
  std::uint64_t number = 0;
  // A list read in an encoding other than UTF-8 says so, before its problem or
  // once it is read.
  const auto noteEncoding = [&] {
    const Encoding read = reader.encoding();
    if (read != Encoding::Automatic && read != Encoding::Utf8)
      writeNote(Text(TextCode::ReadAs, escapedText(name), encodingName(read)));
  };
  const auto problem = [&](const Text& what) {
    noteEncoding();
    usageError(what, escapedText(name) + ":" + std::to_string(number) + ": ");
  };
  for (;;) {
    const LineStatus status = reader.next(line);
    if (status == LineStatus::End) break;
    ++number;
    // A line too long for any point list is reported at once, not read to its end.
    if (status == LineStatus::TooLong) problem(TextCode::LineTooLong);
    if (status == LineStatus::Undecodable) problem(encodingFaultText(reader.fault()));
    if (number == 1) line = withoutByteOrderMark(line);
    const std::string_view content = contentOf(line);
    if (isBlank(content)) continue;
    if (!decided) {
      decided = true;
      separator = detectSeparator(content, LIST_SHAPE);
      splitFields(content, separator, fields);
      Text note;
      const Header header = readListHeader(fields, separator != Separator::Comma, layout, note);
      if (header == Header::Noted)
        writeNote(note, escapedText(name) + ":" + std::to_string(number) + ": ");
      if (header != Header::None) continue;
    }
    ListPoint point;
    const Text wrong = readListPoint(content, separator, layout, fields, point);
    if (!wrong.empty()) problem(wrong);
    const auto [known, added] = points.emplace(std::string(point.nr), KnownPoint{point.x, point.y});
    if (added) {
      first.emplace(known->first, FirstPlace{list, number});
      if (listed)
        listed->push_back(ListedPoint{known->first, point.x, point.y, point.hasH, point.h,
                                      std::string(point.code)});
      continue;
    }
    // Lists merge: a point given again in a later list with the same coordinates is
    // the same point. Within one list, or with other coordinates, one of the two
    // lines is a mistake: both places and their distance tell the surveyor which.
    const FirstPlace& was = first.at(known->first);
    if (was.list == list || known->second.x != point.x || known->second.y != point.y) {
      const Extended apart = planeDistance(known->second.x, known->second.y, point.x, point.y);
      noteEncoding();
      inputError(Text(TextCode::DefinedTwiceInList, quotedField(point.nr),
                      escapedText(names[was.list]) + ":" + std::to_string(was.line),
                      nonzeroFigure(apart, 3)),
                 escapedText(name) + ":" + std::to_string(number) + ": ");
    }
  }
  if (reader.failed()) {
    // A list that broke off (standard input closed at start among others) is no
    // usage error: exit code 1, as for any input that cannot be read to its end.
    writeNote(Text(TextCode::CannotRead, escapedText(name), systemErrorText(reader.error())));
    std::exit(1);
  }
  noteEncoding();
  closeInput(input);
}

}  // namespace

PointMap loadKnownPoints(const std::vector<std::string>& names, Encoding encoding,
                         std::vector<ListedPoint>* listed) {
  PointMap points;
  FirstPlaces first;
  for (std::size_t list = 0; list < names.size(); ++list)
    loadList(names, list, encoding, points, first, listed);
  return points;
}

}  // namespace batch
