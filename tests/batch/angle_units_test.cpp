// Angles in degrees and in DMS in-process: the conversion to grads against the exact
// value (an independent computation in integers), the two DMS forms, the malformed
// fields, and the results written in the unit.
#include "app/batch/core/angle_units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "app/batch/core/row_compute.h"
#include "app/batch/core/row_parser.h"
#include "app/batch/forms/table_form.h"
#include "numerics/extended_arithmetic.h"
#include "support/host_extended.h"

namespace {

using namespace batch;

// A reason as the results write it.
std::string english(const Text& text) {
  return render(text, Language::English);
}

class AngleUnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initNumericEnvironment();
    installRowFailureHandler();
  }
};

// Wide enough for the exact products below (at most 126 bits).
__extension__ typedef __int128 Wide;

// A positive finite value as an integer times a power of two: value = m * 2^e, m odd
// (or 0).
struct Binary {
  Wide m;
  int e;
};

Binary binaryOf(long double value) {
  int e = 0;
  const long double f = std::frexp(value, &e);  // value = f * 2^e, f in [0.5, 1)
  Binary b{static_cast<Wide>(static_cast<std::uint64_t>(std::ldexp(f, 64))), e - 64};
  while (b.m != 0 && b.m % 2 == 0) {
    b.m /= 2;
    ++b.e;
  }
  return b;
}

// v * 2^shift for v >= 0, which must stay within 126 bits.
Wide shifted(Wide v, int shift) {
  EXPECT_LT(shift, 126);
  EXPECT_LT(v, static_cast<Wide>(1) << (126 - shift));
  return v << shift;
}

// The sign of a - n.m * 2^n.e / d for a positive a and n, d > 0, exactly.
int compareWithRational(long double a, Binary n, Wide d) {
  const Binary x = binaryOf(a);
  // x.m * 2^x.e * d against n.m * 2^n.e, both over the smaller exponent.
  const int low = std::min(x.e, n.e);
  const Wide left = shifted(x.m * d, x.e - low);
  const Wide right = shifted(n.m, n.e - low);
  return left < right ? -1 : left > right ? 1 : 0;
}

// True when `c` is the double nearest to the positive value n * 2^k / d: the value
// lies strictly between the midpoints to c's neighbours (the values checked here are
// never halfway between two doubles: their denominators are not powers of two).
bool isNearestDouble(double c, Binary n, Wide d) {
  const double below = std::nextafter(c, 0.0);
  const double above = std::nextafter(c, std::numeric_limits<double>::infinity());
  // Two neighbouring doubles and their sum differ in at most 54 bits: exact here.
  const long double low = (static_cast<long double>(below) + c) / 2;
  const long double high = (static_cast<long double>(above) + c) / 2;
  return compareWithRational(low, n, d) < 0 && compareWithRational(high, n, d) > 0;
}

Binary integer(std::int64_t value) {
  return {value, 0};
}

TEST_F(AngleUnitsTest, WholeDegreesLandOnTheirGradsExactly) {
  EXPECT_EQ(degreesToGon(54), 60);
  EXPECT_EQ(degreesToGon(90), 100);
  EXPECT_EQ(degreesToGon(0.9), 1);
  EXPECT_EQ(degreesToGon(-54), -60);
  EXPECT_EQ(degreesToGon(0), 0);
  for (int d = 1; d <= 360; ++d) {
    SCOPED_TRACE(d);
    const double gon = degreesToGon(d);
    // Every multiple of 9 degrees is a whole number of grads.
    if (d % 9 == 0) {
      EXPECT_EQ(gon, d / 9 * 10);
    }
    EXPECT_TRUE(isNearestDouble(gon, integer(10 * d), 9));
    EXPECT_EQ(degreesToGon(-d), -gon);
  }
}

// Decimal degrees as the entry is stored (a double), then 10/9 of that double: the
// nearest double to it, whatever its digits.
TEST_F(AngleUnitsTest, DecimalDegreesGiveTheNearestGrads) {
  const double degrees[] = {0.9,   13.5,       12.345678, 0.0001,   359.9999, 1e-300,
                            1e300, 123456.789, 0.1,       89.99999, 45.0001,  1.0 / 3};
  for (double d : degrees) {
    SCOPED_TRACE(d);
    const Binary stored = binaryOf(d);
    EXPECT_TRUE(isNearestDouble(degreesToGon(d), {stored.m * 10, stored.e}, 9));
  }
}

// Every whole second from 0 to 360 degrees: seconds / 3240 is the nearest double, and
// a whole number of grads (3240") is that number exactly.
TEST_F(AngleUnitsTest, WholeSecondsGiveTheNearestGrads) {
  for (std::int64_t s = 1; s <= 360 * 3600; ++s) {
    const double gon = secondsToGon(extFromInt64(s));
    if (s % 3240 == 0) {
      ASSERT_EQ(gon, static_cast<double>(s / 3240)) << s;
    }
    ASSERT_TRUE(isNearestDouble(gon, integer(s), 3240)) << s;
  }
}

TEST_F(AngleUnitsTest, SecondsOfDeviationInCc) {
  EXPECT_EQ(secondsToCc(3.24), 10);
  EXPECT_EQ(secondsToCc(3240), 10000);
  EXPECT_EQ(secondsToCc(0), 0);
  const double seconds[] = {1, 0.5, 2.7, 10, 0.1, 123.456};
  for (double s : seconds) {
    SCOPED_TRACE(s);
    const Binary stored = binaryOf(s);
    EXPECT_TRUE(isNearestDouble(secondsToCc(s), {stored.m * 250, stored.e}, 81));
  }
}

struct DmsCase {
  const char* field;
  long double seconds;  // the total the field stands for
};

// Both forms, signs, padding of the calculator form, and seconds with decimals:
// each gives the grads of its total seconds.
TEST_F(AngleUnitsTest, DmsFormsGiveTheirTotalSeconds) {
  const DmsCase cases[] = {
      {"54-00-00", 194400},     {"54.0000", 194400},      {"54", 194400},
      {"54.", 194400},          {"12-30-45", 45045},      {"12.3045", 45045},
      {"12.304", 45040},        {"12.3", 45000},          {"12.30", 45000},
      {"12-5-3", 43503},        {"0-00-01", 1},           {".0001", 1},
      {"-12-30-45", -45045},    {"-12.3045", -45045},     {"+12-30-45", 45045},
      {"-0-30-00", -1800},      {"-0.30", -1800},         {"12-30-45.5", 45045.5},
      {"12.30455", 45045.5},    {"12-30-45.", 45045},     {"359-59-59", 1295999},
      {"359.5959", 1295999},    {"0-0-59.75", 59.75},     {"0.005975", 59.75},
      {"000123-04-05", 443045}, {"90-00-00.000", 324000},
  };
  for (const DmsCase& c : cases) {
    SCOPED_TRACE(c.field);
    const NumberRead read = readAngle(c.field, false, AngleUnit::Dms);
    ASSERT_EQ(read.status, NumberStatus::Ok);
    EXPECT_EQ(read.value, secondsToGon(fromHost(c.seconds)));
  }
  EXPECT_EQ(readAngle("54-00-00", false, AngleUnit::Dms).value, 60);
  EXPECT_EQ(readAngle("81.0000", false, AngleUnit::Dms).value, 90);
  // Seconds with decimals the same however they are written.
  EXPECT_EQ(readAngle("359-59-59.99", false, AngleUnit::Dms).value,
            readAngle("359.595999", false, AngleUnit::Dms).value);
  // A decimal comma where the input has them (';' rows).
  EXPECT_EQ(readAngle("12,3045", true, AngleUnit::Dms).value, secondsToGon(45045.0));
  EXPECT_EQ(readAngle("12-30-45,5", true, AngleUnit::Dms).value, secondsToGon(45045.5));
}

struct MalformedCase {
  const char* field;
  NumberStatus status;
};

TEST_F(AngleUnitsTest, MalformedDmsFieldsAreRefused) {
  const std::string longest = "1-00-00." + std::string(56, '0');  // 64 characters
  const MalformedCase cases[] = {
      {"12-60-00", NumberStatus::MinutesTooLarge},
      {"12-99-00", NumberStatus::MinutesTooLarge},
      {"12-30-60", NumberStatus::SecondsTooLarge},
      {"12-30-59.99999999999999999999999", NumberStatus::SecondsTooLarge},
      {"12.6000", NumberStatus::MinutesTooLarge},
      {"12.6", NumberStatus::MinutesTooLarge},
      {"12.3060", NumberStatus::SecondsTooLarge},
      {"12.306", NumberStatus::SecondsTooLarge},
      {"12-30", NumberStatus::MissingPart},
      {"12", NumberStatus::Ok},
      {"12--30", NumberStatus::MissingPart},
      {"12-30-", NumberStatus::MissingPart},
      {"-12-30", NumberStatus::MissingPart},
      {"-12-30-.", NumberStatus::MissingPart},
      {"--", NumberStatus::MissingPart},
      {"12-30-45-1", NumberStatus::NotANumber},
      {"12-30.5-00", NumberStatus::NotANumber},
      {"12.5-30-00", NumberStatus::NotANumber},
      {"12-30-4.5.1", NumberStatus::NotANumber},
      {"12-3x-00", NumberStatus::NotANumber},
      {"12.30.45", NumberStatus::NotANumber},
      {"1e2", NumberStatus::NotANumber},
      {"12.3045e0", NumberStatus::NotANumber},
      {"12,3045", NumberStatus::NotANumber},  // no decimal comma outside ';' rows
      {"12 30 45", NumberStatus::NotANumber},
      {"", NumberStatus::NotANumber},
      {"-", NumberStatus::NotANumber},
      {".", NumberStatus::NotANumber},
      {"+-1", NumberStatus::MissingPart},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(readAngle(c.field, false, AngleUnit::Dms).status, c.status);
  }
  EXPECT_EQ(readAngle(longest, false, AngleUnit::Dms).status, NumberStatus::Ok);
  EXPECT_EQ(readAngle(longest + "0", false, AngleUnit::Dms).status, NumberStatus::NotANumber);
}

TEST_F(AngleUnitsTest, EachUnitReadsItsAngleAndDeviation) {
  EXPECT_EQ(readAngle("54", false, AngleUnit::Gon).value, 54);
  EXPECT_EQ(readAngle("54", false, AngleUnit::Degree).value, 60);
  EXPECT_EQ(readAngle("0,9", true, AngleUnit::Degree).value, 1);
  EXPECT_EQ(readAngle("54-00-00", false, AngleUnit::Degree).status, NumberStatus::NotANumber);
  // 1.7e308 degrees are more grads than a double holds: no finite angle, no trap.
  EXPECT_EQ(readAngle("1.6e308", false, AngleUnit::Degree).status, NumberStatus::Ok);
  EXPECT_EQ(readAngle("1.7e308", false, AngleUnit::Degree).status, NumberStatus::NotFinite);
  EXPECT_EQ(readAngle("1e400", false, AngleUnit::Degree).status, NumberStatus::NotFinite);
  EXPECT_EQ(readAngleDeviation("10", false, AngleUnit::Gon).value, 10);
  EXPECT_EQ(readAngleDeviation("3.24", false, AngleUnit::Degree).value, 10);
  EXPECT_EQ(readAngleDeviation("3.24", false, AngleUnit::Dms).value, 10);
  EXPECT_EQ(readAngleDeviation("0-00-03", false, AngleUnit::Dms).status, NumberStatus::NotANumber);
}

// A row's own deviation is taken within --sigma-angle's range, in the unit given
// (cc with gon, seconds otherwise), both ends included: a negative one is no
// absolute value, and one beyond the range or beyond the double range is refused
// before any conversion could make it infinite.
TEST_F(AngleUnitsTest, DeviationsOutsideTheOptionsRangeAreRefused) {
  struct RangeCase {
    const char* field;
    AngleUnit unit;
    NumberStatus status;
  };
  const RangeCase cases[] = {
      {"0", AngleUnit::Gon, NumberStatus::Ok},
      {"1e9", AngleUnit::Gon, NumberStatus::Ok},
      {"1e9", AngleUnit::Degree, NumberStatus::Ok},
      {"1000000000", AngleUnit::Dms, NumberStatus::Ok},
      {"-10", AngleUnit::Gon, NumberStatus::OutOfRange},
      {"-0.1", AngleUnit::Degree, NumberStatus::OutOfRange},
      {"1000000000.001", AngleUnit::Gon, NumberStatus::OutOfRange},
      {"5e9", AngleUnit::Gon, NumberStatus::OutOfRange},
      {"1e160", AngleUnit::Dms, NumberStatus::OutOfRange},
      {"1e308", AngleUnit::Dms, NumberStatus::OutOfRange},
      {"1e400", AngleUnit::Gon, NumberStatus::OutOfRange},
      {"-1e400", AngleUnit::Degree, NumberStatus::OutOfRange},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(readAngleDeviation(c.field, false, c.unit).status, c.status);
  }
}

// A row in degrees: its angles and deviations in grads and cc, with a header in any
// order; a malformed DMS angle names its reason and the field.
TEST_F(AngleUnitsTest, RowsReadThroughTheUnit) {
  RowLayout layout = defaultLayout(RowForm::Inline);
  layout.angles = AngleUnit::Degree;
  std::vector<std::string_view> fields{"m_beta", "m_alpha", "beta", "alpha", "nr",
                                       "xa",     "ya",      "xb",   "yb"};
  Text note;
  ASSERT_EQ(readHeader(fields, RowForm::Inline, false, layout, note), Header::Named);
  EXPECT_EQ(layout.angles, AngleUnit::Degree);
  // A first line with a column's name where a number belongs, and an angle in
  // D-MM-SS there too, well formed or not, is a row, never a header.
  for (const char* alpha : {"12-30-00", "12-75-00"}) {
    RowLayout reference = defaultLayout(RowForm::Reference);
    reference.angles = AngleUnit::Dms;
    EXPECT_EQ(readHeader({"201", "101", "102", "alfa", alpha}, RowForm::Reference, false, reference,
                         note),
              Header::None)
        << alpha;
  }
  RowInput row;
  parseRow({"6.48", "3.24", "49.5", "54", "1", "5000", "5000", "5300", "5400"}, layout, false, row);
  ASSERT_TRUE(row.failure.empty()) << english(row.failure);
  EXPECT_EQ(row.alpha, 60);
  EXPECT_EQ(row.beta, 55);
  EXPECT_EQ(row.sigmaAlpha, 10);
  EXPECT_EQ(row.sigmaBeta, 20);

  RowLayout dms = defaultLayout(RowForm::Reference);
  dms.angles = AngleUnit::Dms;
  const struct {
    const char* alpha;
    const char* reason;
  } failures[] = {
      {"12-60-00", "minutes of 60 or more: 12-60-00"},
      {"12.3060", "seconds of 60 or more: 12.3060"},
      {"12-30", "missing part of D-MM-SS: 12-30"},
      {"12-30-4x", "not a number: 12-30-4x"},
  };
  for (const auto& f : failures) {
    parseRow({"1", "A", "B", f.alpha, "10-00-00"}, dms, false, row);
    EXPECT_EQ(english(row.failure), f.reason);
  }
}

TEST_F(AngleUnitsTest, ResultsAreWrittenInTheUnit) {
  EXPECT_EQ(toHost(gonInWrittenUnit(100, AngleUnit::Degree)), 90.0L);
  EXPECT_EQ(toHost(gonInWrittenUnit(60, AngleUnit::Dms)), 54.0L);
  EXPECT_EQ(toHost(gonInWrittenUnit(60, AngleUnit::Gon)), 60.0L);
  EXPECT_EQ(columnName("gamma_gon", AngleUnit::Degree), "gamma_deg");
  EXPECT_EQ(columnName("theta_gon", AngleUnit::Dms), "theta_deg");
  EXPECT_EQ(columnName("theta_gon", AngleUnit::Gon), "theta_gon");
  EXPECT_EQ(columnName("mx_mm", AngleUnit::Degree), "mx_mm");
  EXPECT_EQ(columnName("gon", AngleUnit::Degree), "gon");

  OutputStyle style;
  style.format = Format::Csv;
  style.angles = AngleUnit::Degree;
  std::string out;
  appendTableHeader(out, style);
  EXPECT_EQ(out, "nr,x,y,gamma_deg,diff_mm,mx_mm,my_mm,mp_mm,a_mm,b_mm,theta_deg,status" +
                     std::string(LINE_END));

  QualitySettings quality;
  quality.angles = AngleUnit::Degree;
  quality.minAngleGon = degreesToGon(22.5);  // 25 gon
  EXPECT_TRUE(angleWeakness(175, quality).empty());
  EXPECT_TRUE(angleWeakness(25, quality).empty());
  EXPECT_EQ(english(angleWeakness(175.125, quality)), "angle at P 157.6125 deg");
  EXPECT_EQ(english(angleWeakness(24.875, quality)), "angle at P 22.3875 deg");

  PointResult point;
  point.xP = 1;
  point.yP = 2;
  point.gammaGon = 85;
  point.hasAccuracy = true;
  point.accuracy = {1, 1, 1.4, 1, 1, 153.5028};
  out.clear();
  appendTablePoint(out, style, "7", point);
  EXPECT_EQ(out, "7,1.000,2.000,76.5000,,1.0,1.0,1.4,1.0,1.0,138.1525,ok" + std::string(LINE_END));
}

}  // namespace
