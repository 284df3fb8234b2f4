// Whole runs of the computation: the results of typical and awkward configurations,
// and every trap, with the fields each run leaves written.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>

#include "intersection_fixture.h"

namespace {

using namespace intersection_testing;

constexpr double INF = std::numeric_limits<double>::infinity();

// The fields computeIntersection writes, by name.
struct OutputField {
  std::string_view name;
  double IntersectionData::*member;
};

constexpr OutputField OUTPUT_FIELDS[] = {
    {"dAB", &IntersectionData::dAB},   {"phi", &IntersectionData::phi},
    {"azAB", &IntersectionData::azAB}, {"sumAlphaBeta", &IntersectionData::sumAlphaBeta},
    {"dBP", &IntersectionData::dBP},   {"azBP", &IntersectionData::azBP},
    {"dxBP", &IntersectionData::dxBP}, {"dyBP", &IntersectionData::dyBP},
    {"xP", &IntersectionData::xP},     {"yP", &IntersectionData::yP},
};

bool listed(std::string_view names, std::string_view name) {
  while (!names.empty()) {
    const std::size_t end = std::min(names.find(' '), names.size());
    if (names.substr(0, end) == name) return true;
    names.remove_prefix(std::min(end + 1, names.size()));
  }
  return false;
}

// A run either ends with a result, checked to as many decimals as the expected text
// shows, or with a failure of the given class after writing exactly the listed fields.
struct RunCase {
  const char* name;
  Entries entries;
  const char* failure;  // nullptr: the run completes
  const char* written;  // failures: the fields written before the trap
  const char* azAB;
  const char* azBP;
  const char* dBP;
  const char* xP;
  const char* yP;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const RunCase& run, std::ostream* os) {
  *os << run.name;
}

RunCase result(const char* name, Entries e, const char* azAB, const char* azBP, const char* dBP,
               const char* xP, const char* yP) {
  return {name, e, nullptr, nullptr, azAB, azBP, dBP, xP, yP};
}

RunCase trap(const char* name, Entries e, const char* failure, const char* written) {
  return {name, e, failure, written, nullptr, nullptr, nullptr, nullptr, nullptr};
}

const RunCase RUNS[] = {
    // The worked run of a typical session: 3-4-5 triangle between A and B.
    result("worked_run", {5000, 5000, 5300, 5400, 60, 55}, "59.033", "204.033", "416.003",
           "4884.832", "5373.661"),
    result("first_quadrant_square", {1000, 1000, 1100, 1100, 50, 50}, "50.000000", "200.000000",
           "100.000000", "1000.000", "1100.000"),
    // A->B through the four quadrants.
    result("quadrant_1", {1000, 2000, 1250, 2100, 60, 70}, "24.223788", "154.223788", "244.481366",
           "1066.045", "2261.033"),
    result("quadrant_2", {1250, 2000, 1000, 2100, 60, 70}, "175.776212", "305.776212", "244.481366",
           "1022.152", "1856.524"),
    result("quadrant_3", {1250, 2100, 1000, 2000, 60, 70}, "224.223788", "354.223788", "244.481366",
           "1183.955", "1838.967"),
    result("quadrant_4", {1000, 2100, 1250, 2000, 60, 70}, "375.776212", "105.776212", "244.481366",
           "1227.848", "2243.476"),
    // B due north: bearing 400; azBP 530 is brought back to 130.
    result("due_north", {1000, 2000, 1300, 2000, 60, 70}, "400.000000", "130.000000", "272.394300",
           "1176.336", "2242.705"),
    // Negative angles: P mirrored to the left of A->B.
    result("negative_angles", {1000, 2000, 1250, 2100, -60, -70}, "24.223788", "294.223788",
           "244.481366", "1227.848", "1856.524"),
    // Angles act modulo 200.
    result("angles_plus_400", {1000, 2000, 1250, 2100, 460, 470}, "24.223788", "154.223788",
           "244.481366", "1066.045", "2261.033"),
    result("beta_plus_200", {1000, 2000, 1250, 2100, 60, 270}, "24.223788", "354.223788",
           "-244.481366", "1066.045", "2261.033"),
    // P = B.
    result("coincident_points", {500, 600, 500, 600, 30, 40}, "0.000000", "160.000000", "0.000000",
           "500.000", "600.000"),
    result("alpha_zero", {1000, 2000, 1250, 2100, 0, 70}, "24.223788", "154.223788", "0.000000",
           "1250.000", "2100.000"),
    // A negative zero difference counts as 0.
    result("negative_zero_difference", {0, 0, -0.0, 0, 30, 40}, "0.000000", "160.000000",
           "0.000000", "0.000", "0.000"),
    // B infinitely far north with P beyond it: infinite coordinates, no trap.
    result("infinite_result", {0, 0, INF, 0, 5, 190}, "400.000000", "10.000000", "inf", "inf",
           "inf"),

    trap("sum_zero", {1000, 2000, 1250, 2100, 30, -30}, "EZeroDivide", "dAB phi azAB sumAlphaBeta"),
    trap("both_angles_zero", {1000, 2000, 1250, 2100, 0, 0}, "EInvalidOp",
         "dAB phi azAB sumAlphaBeta"),
    trap("coincident_points_sum_zero", {500, 600, 500, 600, 30, -30}, "EInvalidOp",
         "dAB azAB sumAlphaBeta"),
    trap("sum_beyond_sine_range", {1000, 2000, 1250, 2100, 50, 6e20}, "EZeroDivide",
         "dAB phi azAB sumAlphaBeta"),
    trap("alpha_beyond_sine_range", {1000, 2000, 1250, 2100, 6e20, 50}, "EInvalidOp",
         "dAB phi azAB sumAlphaBeta"),
    trap("distance_AB_overflow", {0, 0, 1.5e308, 1.5e308, 50, 50}, "EOverflow", ""),
    trap("sum_overflow", {1000, 2000, 1250, 2100, 1e308, 1e308}, "EOverflow", "dAB phi azAB"),
    // Nearly parallel rays over a huge base: dBP beyond the double range.
    trap("distance_BP_overflow", {0, 0, 1e300, 1e300, 100, 100}, "EOverflow",
         "dAB phi azAB sumAlphaBeta"),
    // P beyond B, far out along +X, then along +Y.
    trap("xP_overflow", {1e308, 0, 1.7e308, 0, 5, 190}, "EOverflow",
         "dAB phi azAB sumAlphaBeta dBP azBP dxBP dyBP"),
    trap("yP_overflow", {0, 1e308, 1, 1.7e308, 5, 190}, "EOverflow",
         "dAB phi azAB sumAlphaBeta dBP azBP dxBP dyBP xP"),
    // Infinite entries.
    trap("infinite_alpha", {1000, 2000, 1250, 2100, INF, 50}, "EInvalidOp",
         "dAB phi azAB sumAlphaBeta"),
    trap("infinite_beta", {1000, 2000, 1250, 2100, 60, -INF}, "EInvalidOp",
         "dAB phi azAB sumAlphaBeta"),
    trap("opposite_infinite_angles", {1000, 2000, 1250, 2100, INF, -INF}, "EInvalidOp",
         "dAB phi azAB"),
    trap("both_differences_infinite", {0, 0, INF, -INF, 60, 70}, "EInvalidOp", "dAB"),
    // Infinite dAB times the zero sine of alpha.
    trap("infinite_base_alpha_zero", {0, 0, INF, 0, 0, 50}, "EInvalidOp",
         "dAB phi azAB sumAlphaBeta"),
    // azBP is 0, so dyBP is sin(0) times an infinite dBP.
    trap("infinite_base_zero_sine", {0, 0, INF, 0, 50, 600}, "EInvalidOp",
         "dAB phi azAB sumAlphaBeta dBP azBP dxBP"),
    // An infinite xB meets an infinite increment pointing back.
    trap("infinite_B_meets_opposite_increment", {0, 0, INF, 0, 50, 50}, "EInvalidOp",
         "dAB phi azAB sumAlphaBeta dBP azBP dxBP dyBP"),
};

// Checks a field against the expected text to as many decimals as the text shows.
void expectValue(const char* fieldName, double actual, const char* expected) {
  const double value = std::strtod(expected, nullptr);
  if (std::isinf(value)) {
    EXPECT_EQ(actual, value) << fieldName;
    return;
  }
  const char* point = std::strchr(expected, '.');
  const int decimals = point ? static_cast<int>(std::strlen(point + 1)) : 0;
  EXPECT_NEAR(actual, value, 0.5 * std::pow(10.0, -decimals)) << fieldName;
}

class IntersectionRuns : public IntersectionTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(IntersectionRuns, GivesTheResultOrTrapsAfterWritingExactlyTheEarlierFields) {
  const RunCase& run = GetParam();
  if (!run.failure) {
    intersect(run.entries);
    const IntersectionData& d = intersectionData();
    expectValue("azAB", d.azAB, run.azAB);
    expectValue("azBP", d.azBP, run.azBP);
    expectValue("dBP", d.dBP, run.dBP);
    expectValue("xP", d.xP, run.xP);
    expectValue("yP", d.yP, run.yP);
    // phi is assigned only when the arctangent exists.
    EXPECT_EQ(holdsSentinel(d.phi), d.dxAB == 0);
    return;
  }
  const RaisedFailure failure = captureFailure([&] { intersect(run.entries); });
  EXPECT_EQ(failure.className, run.failure);
  for (const OutputField& field : OUTPUT_FIELDS) {
    const double value = intersectionData().*field.member;
    if (listed(run.written, field.name))
      EXPECT_FALSE(holdsSentinel(value)) << field.name << " should have been written";
    else
      EXPECT_TRUE(holdsSentinel(value)) << field.name << " was written, = " << value;
  }
}

INSTANTIATE_TEST_SUITE_P(EdgeCasesAndTraps, IntersectionRuns, ::testing::ValuesIn(RUNS),
                         [](const auto& info) { return std::string(info.param.name); });

// The worked run's base is a 3-4-5 triangle: its length is exact.
TEST_F(IntersectionTest, WorkedRunHasAnExactBase) {
  intersect({5000, 5000, 5300, 5400, 60, 55});
  EXPECT_EQ(intersectionData().dAB, 500);
}

// The entries and differences are the dialogue's: the computation never writes them.
TEST_F(IntersectionTest, LeavesTheEntriesAndDifferencesAlone) {
  const Entries e{1000, 2000, 1250, 2100, 60, 70};
  intersect(e);
  const IntersectionData& d = intersectionData();
  EXPECT_EQ(d.xA, e.xA);
  EXPECT_EQ(d.yA, e.yA);
  EXPECT_EQ(d.xB, e.xB);
  EXPECT_EQ(d.yB, e.yB);
  EXPECT_EQ(d.alpha, e.alpha);
  EXPECT_EQ(d.beta, e.beta);
  EXPECT_EQ(d.dxAB, 250);
  EXPECT_EQ(d.dyAB, 100);
}

// Where the geometry makes results exact, they are: the bearing of a line along an
// axis (and of coincident points) is stored without any rounding, and P is exactly
// B when alpha is 0 or A and B coincide.
struct ExactCase {
  const char* name;
  Entries entries;
  double azAB;
};

const ExactCase EXACT_CASES[] = {
    {"due_north", {1000, 2000, 1300, 2000, 60, 70}, 400},
    {"due_south", {1300, 2000, 1000, 2000, 60, 70}, 200},
    {"due_east", {1000, 2000, 1000, 2300, 60, 70}, 100},
    {"due_west", {1000, 2300, 1000, 2000, 60, 70}, 300},
    {"coincident", {500, 600, 500, 600, 30, 40}, 0},
    {"coincident_negative_zero", {0, 0, -0.0, -0.0, 30, 40}, 0},
};

class ExactBearings : public IntersectionTest, public ::testing::WithParamInterface<ExactCase> {};

TEST_P(ExactBearings, AreStoredExactly) {
  const ExactCase& c = GetParam();
  intersect(c.entries);
  EXPECT_EQ(intersectionData().azAB, c.azAB);
}

INSTANTIATE_TEST_SUITE_P(AxisDirections, ExactBearings, ::testing::ValuesIn(EXACT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IntersectionTest, PIsExactlyBWhenAlphaIsZeroOrTheBaseVanishes) {
  const Entries runs[] = {
      {1000, 2000, 1250, 2100, 0, 70},
      {1000, 2000, 1250, 2100, -0.0, 133.7},
      {500, 600, 500, 600, 30, 40},
      {-123.456, 987.5, -123.456, 987.5, 250, -17},
  };
  for (const Entries& e : runs) {
    const Point p = intersect(e);
    EXPECT_EQ(intersectionData().dBP, 0) << e.alpha << " " << e.beta;
    EXPECT_EQ(p.x, e.xB);
    EXPECT_EQ(p.y, e.yB);
  }
}

// Nearly parallel rays: sum 200 does not trap. The sine of the converted sum is a
// tiny non-zero number, and P lies about 1e21 m out along the bearing B->P.
TEST_F(IntersectionTest, NearlyParallelRaysGiveAFarPointWithoutATrap) {
  const Entries e{1000, 2000, 1250, 2100, 100, 100};
  const Point p = intersect(e);
  const IntersectionData& d = intersectionData();
  EXPECT_GT(d.dBP, 1e21);
  EXPECT_LT(d.dBP, 1e22);
  EXPECT_NEAR(d.azBP, 124.223788, 5e-7);
  const long double direction = bearing({e.xB, e.yB}, p);
  EXPECT_NEAR(static_cast<double>(angleDifference(direction, 124.223788L, 400)), 0, 5e-7);
}

// Step 7 on and between its bounds. With B due east of A (bearing 100) and
// alpha = 40, azBP before normalisation is 300 - beta, an exact whole number.
struct LadderCase {
  double beforeNormalisation;
  double after;
};

const LadderCase LADDER_CASES[] = {
    {530, 130},
    {650, 250},
    {1050, 250},
    {1450, 250},
    {-150, 250},
    {-550, 250},
    {-950, 250},
    {-1350, 250},
    // Bounds and values outside the ladder stay as they are.
    {0, 0},
    {400, 400},
    {800, 800},
    {1200, 1200},
    {1600, 1600},
    {-400, -400},
    {-800, -800},
    {-1200, -1200},
    {-1600, -1600},
    {1650, 1650},
    {-1650, -1650},
};

TEST_F(IntersectionTest, NormalisationLadderKeepsTheDirection) {
  const Point a{1000, 2000};
  const Point b{1000, 2300};
  constexpr double ALPHA = 40;
  for (const LadderCase& c : LADDER_CASES) {
    const double beta = 300 - c.beforeNormalisation;
    const Point p = intersect({1000, 2000, 1000, 2300, ALPHA, beta});
    SCOPED_TRACE(c.beforeNormalisation);
    EXPECT_EQ(intersectionData().azBP, c.after);
    // Whatever the ladder did, P is where the angles put it.
    EXPECT_NEAR(static_cast<double>(angleDifference(bearing(a, p) - bearing(a, b), ALPHA, 200)), 0,
                1e-9);
    EXPECT_NEAR(static_cast<double>(angleDifference(bearing(b, a) - bearing(b, p), beta, 200)), 0,
                1e-9);
  }
}

}  // namespace
