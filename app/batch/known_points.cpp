#include "app/batch/known_points.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/batch/inputs.h"
#include "app/batch/line_reader.h"
#include "app/batch/messages.h"
#include "app/batch/row_compute.h"
#include "app/batch/row_parser.h"

namespace batch {

PointMap loadKnownPoints(const std::string& name) {
  PointMap points;
  Input input = openInput(name);
  LineReader reader(input.fd);
  std::string_view line;
  std::vector<std::string_view> fields;
  // A point list keeps its own separator, whatever the rows use.
  Separator separator = Separator::Automatic;
  bool decided = false;
  std::uint64_t number = 0;
  const auto problem = [&](const std::string& what) {
    usageError(name + ":" + std::to_string(number) + ": " + what);
  };
  while (reader.next(line)) {
    if (++number == 1) line = withoutByteOrderMark(line);
    const std::string_view content = contentOf(line);
    if (isBlank(content)) continue;
    if (!decided) separator = detectSeparator(content);
    decided = true;
    splitFields(content, separator, fields);
    if (fields.size() < 3 || fields[0].empty()) problem("a known point needs nr x y");
    double xy[2];
    for (int i = 0; i < 2; ++i) {
      const std::string_view field = fields[static_cast<std::size_t>(i + 1)];
      NumberRead read{NumberStatus::NotANumber, 0};
      try {
        read = readNumber(field, separator == Separator::Semicolon);
      } catch (const RowTrap& trap) {
        problem(trapReason(trap.className));
      }
      if (read.status == NumberStatus::NotFinite) problem(REASON_NOT_FINITE);
      if (read.status != NumberStatus::Ok) problem("not a number: " + std::string(field));
      xy[i] = read.value;
    }
    if (!points.emplace(std::string(fields[0]), KnownPoint{xy[0], xy[1]}).second)
      problem("point defined twice: " + std::string(fields[0]));
  }
  if (reader.failed()) {
    // A list that broke off (standard input closed at start among others) is no
    // usage error: exit code 1, as for any input that cannot be read to its end.
    writeNote("cannot read " + name + ": " + std::strerror(reader.error()));
    std::exit(1);
  }
  closeInput(input);
  return points;
}

}  // namespace batch
