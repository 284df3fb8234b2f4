// Rows into points without the program: consecutive rows of one number are one
// point, a failed row is passed on at once, a point keeps a bounded number of
// determinations, and the counts of the summary follow.
#include "app/batch/core/point_grouping.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "numerics/extended_arithmetic.h"

namespace {

using namespace batch;

const std::string FILE_NAME = "book.txt";

// What the groups told, in order: "point NR LINE n=DETERMINATIONS [weak]",
// "failed NR LINE REASON", or "point failed NR LINE REASON rows=LINES" with the line
// of each determination it had.
class Recorder : public GroupListener {
 public:
  std::vector<std::string> events;
  void failedRow(const RowPlace& place, std::string_view nr, const Text& reason) override {
    events.push_back("failed " + std::string(nr) + " " + std::to_string(place.line) + " " +
                     render(reason, Language::English));
  }
  void pointDone(const RowPlace& place, std::string_view nr, const PointResult& point,
                 const std::vector<const Determination*>& group) override {
    EXPECT_EQ(place.input, &FILE_NAME);
    // The report draws the point from these: exactly the ones combined.
    EXPECT_EQ(group.size(), static_cast<std::size_t>(point.determinations));
    events.push_back("point " + std::string(nr) + " " + std::to_string(place.line) + " n=" +
                     std::to_string(point.determinations) + (point.weak.empty() ? "" : " weak"));
  }
  void pointFailed(const RowPlace& place, std::string_view nr, const PointResult& point,
                   const std::vector<const Determination*>& group) override {
    std::string rows;
    for (const Determination* d : group) {
      EXPECT_EQ(d->input, &FILE_NAME);
      if (!rows.empty()) rows += ',';
      rows += std::to_string(d->line);
    }
    events.push_back("point failed " + std::string(nr) + " " + std::to_string(place.line) + " " +
                     render(point.failure, Language::English) + " rows=" + rows);
  }
};

struct Row {
  const char* nr;
  bool ok;
  double gammaGon = 100;
  double y = 5000;  // P's Y
};

Determination determinationOf(const Row& row) {
  Determination d;
  d.ok = row.ok;
  if (!row.ok) d.failure = Text(TextCode::MissingField, "beta");
  d.data.xP = 5000;
  d.data.yP = row.y;
  d.gammaGon = row.gammaGon;
  return d;
}

struct Case {
  const char* name;
  std::vector<Row> rows;
  std::vector<std::string> events;
  std::uint64_t points, weak, failed;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class Grouping : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    initNumericEnvironment();
    installRowFailureHandler();
  }
};

TEST_P(Grouping, EventsAndCounts) {
  const Case& c = GetParam();
  Recorder recorder;
  const QualitySettings quality;
  PointGroups groups(quality, recorder);
  std::uint64_t line = 0;
  for (const Row& row : c.rows) groups.add({&FILE_NAME, ++line}, row.nr, determinationOf(row));
  groups.finish();
  EXPECT_EQ(recorder.events, c.events);
  EXPECT_EQ(groups.rowsRead(), c.rows.size());
  EXPECT_EQ(groups.pointsComputed(), c.points);
  EXPECT_EQ(groups.weak(), c.weak);
  EXPECT_EQ(groups.failed(), c.failed);
}

const Case CASES[] = {
    {"ConsecutiveRowsAreOnePoint",
     {{"1", true}, {"1", true}, {"2", true}},
     {"point 1 1 n=2", "point 2 3 n=1"},
     2,
     0,
     0},
    {"ARepeatLaterIsANewPoint",
     {{"1", true}, {"2", true}, {"1", true}},
     {"point 1 1 n=1", "point 2 2 n=1", "point 1 3 n=1"},
     3,
     0,
     0},
    // The failed row is told at once; the point, from the others, when its group ends,
    // with the place of the group's first row.
    {"FailedRowOfAGroup",
     {{"7", false}, {"7", true}, {"7", true}, {"8", true}},
     {"failed 7 1 missing field: beta", "point 7 1 n=2", "point 8 4 n=1"},
     2,
     0,
     1},
    {"GroupOfFailedRowsOnly",
     {{"7", false}, {"7", false}, {"8", true}},
     {"failed 7 1 missing field: beta", "failed 7 2 missing field: beta", "point 8 3 n=1"},
     1,
     0,
     2},
    {"WeakPointIsCounted",
     {{"1", true, 10}, {"2", true}},
     {"point 1 1 n=1 weak", "point 2 2 n=1"},
     2,
     1,
     0},
    // Determinations further apart than --max-diff (0.05 m) give no point: the group
    // fails as one, with its first row's place and every determination's row; a
    // failed row among them keeps its own report, and the next point is computed.
    {"CheckBeyondMaxDiffFailsThePoint",
     {{"4", true}, {"4", false}, {"4", true, 100, 5000.2}, {"5", true}},
     {"failed 4 2 missing field: beta",
      "point failed 4 1 check difference 200.0 mm beyond 50 mm rows=1,3", "point 5 4 n=1"},
     1,
     0,
     2},
    // Exactly the double 0.05 apart: at the bound, not beyond it.
    {"CheckAtMaxDiffIsAPoint",
     {{"4", true, 100, 0}, {"4", true, 100, 0.05}},
     {"point 4 1 n=2"},
     1,
     0,
     0},
    // The check fails whatever else is weak about the point: its figures are not to
    // be shown at all.
    {"CheckBeyondOutweighsAWeakAngle",
     {{"6", true, 10}, {"6", true, 10, 5001}},
     {"point failed 6 1 check difference 1000.0 mm beyond 50 mm rows=1,2"},
     0,
     0,
     1},
    {"NumbersDifferingOnlyInCaseAreTwoPoints",
     {{"a", true}, {"A", true}},
     {"point a 1 n=1", "point A 2 n=1"},
     2,
     0,
     0},
};

INSTANTIATE_TEST_SUITE_P(Table, Grouping, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

// Beyond the bound every further row of the point fails, the point keeps the first
// determinations, and the next number starts afresh.
TEST(GroupingBound, RowsBeyondTheBoundFailAndTheNextPointStartsAfresh) {
  initNumericEnvironment();
  installRowFailureHandler();
  Recorder recorder;
  const QualitySettings quality;
  PointGroups groups(quality, recorder);
  std::uint64_t line = 0;
  for (std::size_t i = 0; i < MAX_DETERMINATIONS + 2; ++i)
    groups.add({&FILE_NAME, ++line}, "9", determinationOf({"9", true}));
  for (std::size_t i = 0; i < MAX_DETERMINATIONS; ++i)
    groups.add({&FILE_NAME, ++line}, "10", determinationOf({"10", true}));
  groups.finish();
  const std::vector<std::string> expected = {
      "failed 9 " + std::to_string(MAX_DETERMINATIONS + 1) + " too many determinations",
      "failed 9 " + std::to_string(MAX_DETERMINATIONS + 2) + " too many determinations",
      "point 9 1 n=" + std::to_string(MAX_DETERMINATIONS),
      "point 10 " + std::to_string(MAX_DETERMINATIONS + 3) +
          " n=" + std::to_string(MAX_DETERMINATIONS),
  };
  EXPECT_EQ(recorder.events, expected);
  EXPECT_EQ(groups.failed(), 2u);
  EXPECT_EQ(groups.pointsComputed(), 2u);
}

}  // namespace
