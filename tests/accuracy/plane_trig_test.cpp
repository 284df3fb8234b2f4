// The project's sine, cosine, arctangent and hypotenuse against MPFR, and their exact
// cases. The bounds asserted here are the ones the header states; each test prints the
// largest error it met, in ulps of the exact result.
#include "geodesy/plane_trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#if WCIECIE_HAVE_MPFR
#include <mpfr.h>
#endif

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The same double with its sign of zero: 0.0 and -0.0 differ here, and NaN equals NaN.
::testing::AssertionResult sameDouble(double got, double want) {
  if (std::isnan(got) && std::isnan(want)) return ::testing::AssertionSuccess();
  if (got == want && std::signbit(got) == std::signbit(want)) return ::testing::AssertionSuccess();
  char text[96];
  std::snprintf(text, sizeof text, "got %a, want %a", got, want);
  return ::testing::AssertionFailure() << text;
}

// ---- exact cases ----------------------------------------------------------------

struct SinCosCase {
  double gon, sin, cos;
};

TEST(SinCosGon, AxisDirectionsAreExactWithPositiveZeros) {
  const SinCosCase cases[] = {
      {0, 0, 1},   {-0.0, 0, 1},  {100, 1, 0},   {200, 0, -1},          {300, -1, 0},
      {400, 0, 1}, {-100, -1, 0}, {-200, 0, -1}, {-300, 1, 0},          {-400, 0, 1},
      {500, 1, 0}, {1200, 0, 1},  {-1e20, 0, 1}, {25 * 0x1p1000, 0, 1}, {4000300, -1, 0},
  };
  for (const SinCosCase& c : cases) {
    const SineCosine got = sinCosGon(c.gon);
    EXPECT_TRUE(sameDouble(got.sin, c.sin)) << "sin " << c.gon;
    EXPECT_TRUE(sameDouble(got.cos, c.cos)) << "cos " << c.gon;
  }
}

TEST(SinCosGon, NonFiniteAnglesGiveNaN) {
  for (const double gon : {INF, -INF, NaN}) {
    const SineCosine got = sinCosGon(gon);
    EXPECT_TRUE(std::isnan(got.sin) && std::isnan(got.cos)) << gon;
  }
}

TEST(SinCosGon, SymmetriesHoldBitForBit) {
  // The reduction is exact, so mirrored and complementary angles give the same bits.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> angle(0, 100);
  for (int i = 0; i < 20000; ++i) {
    const double g = angle(random);
    const SineCosine sc = sinCosGon(g);
    const SineCosine mirrored = sinCosGon(-g);
    ASSERT_TRUE(sameDouble(mirrored.sin, -sc.sin)) << g;
    ASSERT_TRUE(sameDouble(mirrored.cos, sc.cos)) << g;
    // g + 200 and g + 409600 may round; subtracting again is exact (Sterbenz).
    const double half = g + 200.0;
    const SineCosine base = sinCosGon(half - 200.0);
    const SineCosine opposite = sinCosGon(half);
    ASSERT_TRUE(sameDouble(opposite.sin, -base.sin + 0.0)) << g;
    ASSERT_TRUE(sameDouble(opposite.cos, -base.cos + 0.0)) << g;
    const double turns = g + 400.0 * 1024;
    const SineCosine turned = sinCosGon(turns);
    const SineCosine unturned = sinCosGon(turns - 400.0 * 1024);
    ASSERT_TRUE(sameDouble(turned.sin, unturned.sin)) << g;
    ASSERT_TRUE(sameDouble(turned.cos, unturned.cos)) << g;
  }
}

struct Atan2Case {
  double y, x, gon;
};

TEST(Atan2Gon, ZerosInfinitiesAndAxesFollowTheCLibraryConventions) {
  const Atan2Case cases[] = {
      {0.0, 1, 0.0},      {-0.0, 1, -0.0},      {0.0, 0.0, 0.0},      {-0.0, 0.0, -0.0},
      {0.0, -0.0, 200},   {-0.0, -0.0, -200},   {0.0, -1, 200},       {-0.0, -1, -200},
      {1, 0.0, 100},      {1, -0.0, 100},       {-1, 0.0, -100},      {5e-324, 0, 100},
      {1, 1, 50},         {-1, 1, -50},         {1, -1, 150},         {-1, -1, -150},
      {1e300, 1e300, 50}, {7e-310, 7e-310, 50}, {INF, INF, 50},       {INF, -INF, 150},
      {-INF, -INF, -150}, {INF, 1, 100},        {-INF, -1e300, -100}, {1, INF, 0.0},
      {-1, INF, -0.0},    {1, -INF, 200},       {-1, -INF, -200},     {NaN, 1, NaN},
      {1, NaN, NaN},      {NaN, INF, NaN},
  };
  for (const Atan2Case& c : cases)
    EXPECT_TRUE(sameDouble(atan2Gon(c.y, c.x), c.gon)) << c.y << ", " << c.x;
}

struct HypotCase {
  double x, y, length;
};

TEST(Hypotenuse, ExactCasesAndNoNeedlessOverflowOrUnderflow) {
  const double big = std::numeric_limits<double>::max();
  const HypotCase cases[] = {
      {3, 4, 5},
      {-3, 4, 5},
      {0.0, -0.0, 0.0},
      {-0.0, 7, 7},
      {3e300, 4e300, 5e300},              // the squares would overflow
      {3e-320, 4e-320, 5e-320},           // subnormal: the squares would underflow to 0
      {0x1p-1074, 0x1p-1074, 0x1p-1074},  // sqrt(2) of the smallest rounds to it
      {big, 1, big},
      {big, big, INF},  // the result itself is beyond the range
      {INF, NaN, INF},
      {NaN, -INF, INF},
      {NaN, 1, NaN},
      {1, NaN, NaN},
  };
  for (const HypotCase& c : cases) {
    EXPECT_TRUE(sameDouble(hypotenuse(c.x, c.y), c.length)) << c.x << ", " << c.y;
    EXPECT_TRUE(sameDouble(hypotenuse(c.y, c.x), c.length)) << c.y << ", " << c.x;
  }
}

#if WCIECIE_HAVE_MPFR

// ---- against MPFR -------------------------------------------------------------

// The bounds the header states, in ulps: a little above the largest errors these
// samples meet (the sine's near 2^-958 grads, where the result is subnormal), so that
// a lost low-order term, which costs a quarter of an ulp or more, shows.
constexpr double SINE_ULPS = 0.85, COSINE_ULPS = 0.75, ARCTANGENT_ULPS = 0.8, HYPOTENUSE_ULPS = 0.7;

// Enough bits for the exact results of the largest arguments: an angle of 2^1024 grads
// in radians needs about 1024 bits before the point and the result's 53 after it.
constexpr mpfr_prec_t PRECISION = 1300;

class Exact {
 public:
  Exact() { mpfr_init2(v_, PRECISION); }
  ~Exact() { mpfr_clear(v_); }
  Exact(const Exact&) = delete;
  Exact& operator=(const Exact&) = delete;
  mpfr_ptr get() { return v_; }

 private:
  mpfr_t v_;
};

// |got - exact| in units in the last place of the exact value (as a double: the
// power of two below it, or the subnormal spacing 2^-1074).
double ulpError(double got, mpfr_srcptr exact) {
  if (mpfr_zero_p(exact)) return got == 0 ? 0.0 : INF;
  if (!std::isfinite(got)) return INF;
  Exact diff;
  mpfr_sub_d(diff.get(), exact, got, MPFR_RNDN);
  mpfr_abs(diff.get(), diff.get(), MPFR_RNDN);
  const long exponent = std::max<long>(mpfr_get_exp(exact) - 1 - 52, -1074);
  mpfr_mul_2si(diff.get(), diff.get(), -exponent, MPFR_RNDN);
  return mpfr_get_d(diff.get(), MPFR_RNDN);
}

// The largest error of one routine, with the argument where it occurred.
struct Worst {
  explicit Worst(std::string routine) : name(std::move(routine)) {}
  std::string name;
  double ulps = 0;
  std::string at;
  void note(double e, const std::string& where) {
    if (e > ulps || std::isnan(e)) {
      ulps = std::isnan(e) ? INF : e;
      at = where;
    }
  }
  ~Worst() { std::printf("%s: largest error %.3f ulp at %s\n", name.c_str(), ulps, at.c_str()); }
};

std::string hex(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

// The arguments in grads: the realistic range, around every multiple of 50 grads, large
// values (where only the exact reduction keeps the result right) and tiny ones.
std::vector<double> anglesInGrads() {
  std::vector<double> angles;
  std::mt19937_64 random(2026);
  std::uniform_real_distribution<double> turn(-400, 400);
  for (int i = 0; i < 60000; ++i) angles.push_back(turn(random));
  std::uniform_real_distribution<double> cc(0, 1);
  for (int i = 0; i < 5000; ++i) angles.push_back(std::round(turn(random) * 1e4) / 1e4);
  for (int k = -16; k <= 16; ++k) {
    const double axis = 50.0 * k;
    double below = axis, above = axis;
    for (int step = 0; step < 40; ++step) {
      below = std::nextafter(below, -INF);
      above = std::nextafter(above, INF);
      angles.push_back(below);
      angles.push_back(above);
    }
    for (double d = 1e-3; d > 1e-15; d /= 3) {
      angles.push_back(axis + d);
      angles.push_back(axis - d);
    }
  }
  std::uniform_real_distribution<double> exponent(-1074, 1023);
  for (int i = 0; i < 4000; ++i) {
    const double v = std::ldexp(1.0 + cc(random), static_cast<int>(exponent(random)));
    angles.push_back(i % 2 ? v : -v);
  }
  for (double v : {1e6 + 0.1, 123456789.0123, 1e15 + 3.3, 1e22, 0x1.fffffffffffffp1023, 0x1p-1074,
                   0x1p-1022, 1e-300, 1e-20, 1e-9, 0.0001, 49.999999999999993, 50.000000000000007,
                   99.99999999999999, 399.99999999999994})
    angles.push_back(v);
  return angles;
}

TEST(PlaneTrigAgainstMpfr, SineAndCosineOfGrads) {
  Worst sine("sinCosGon sin"), cosine("sinCosGon cos");
  Exact pi, radians, s, c;
  mpfr_const_pi(pi.get(), MPFR_RNDN);
  for (const double gon : anglesInGrads()) {
    mpfr_set_d(radians.get(), gon, MPFR_RNDN);
    mpfr_mul(radians.get(), radians.get(), pi.get(), MPFR_RNDN);
    mpfr_div_ui(radians.get(), radians.get(), 200, MPFR_RNDN);
    mpfr_sin_cos(s.get(), c.get(), radians.get(), MPFR_RNDN);
    // The axis directions' exact zeros come out of MPFR as tiny values of the order
    // of 2^-PRECISION; they are the exact cases tested above.
    if (std::fmod(gon, 100.0) == 0) continue;
    const SineCosine got = sinCosGon(gon);
    sine.note(ulpError(got.sin, s.get()), hex(gon));
    cosine.note(ulpError(got.cos, c.get()), hex(gon));
    ASSERT_LE(ulpError(got.sin, s.get()), SINE_ULPS) << "sin of " << hex(gon) << " grads";
    ASSERT_LE(ulpError(got.cos, c.get()), COSINE_ULPS) << "cos of " << hex(gon) << " grads";
  }
}

// Points in every direction: survey coordinate differences, points along and around
// the axes and the diagonals, the ratios where the arctangent changes its method, and
// magnitudes from the subnormals to the largest doubles.
std::vector<std::pair<double, double>> points() {
  std::vector<std::pair<double, double>> pts;
  std::mt19937_64 random(400);
  std::uniform_real_distribution<double> metres(-1e5, 1e5);
  for (int i = 0; i < 60000; ++i)
    pts.emplace_back(std::round(metres(random) * 1e3) / 1e3,
                     std::round(metres(random) * 1e3) / 1e3);
  std::uniform_real_distribution<double> unit(0, 1);
  std::uniform_int_distribution<int> sign(0, 1);
  // Ratios around 3/16 and every k/8 +- 1/16 (the joins), and around 1 (the diagonal).
  for (int j = 1; j <= 17; ++j) {
    const double ratio = j / 16.0;
    for (int i = 0; i < 400; ++i) {
      const double x = 1.0 + unit(random) * 1000;
      const double y = x * ratio * (1.0 + (unit(random) - 0.5) * 1e-12);
      const double sx = sign(random) ? x : -x, sy = sign(random) ? y : -y;
      pts.emplace_back(sx, sy);
      pts.emplace_back(sy, sx);
    }
  }
  // Near an axis: the other coordinate tiny next to it.
  for (int e = -1074; e <= 0; e += 7) {
    const double tiny = std::ldexp(1.0 + unit(random), e);
    const double x = 1.0 + unit(random);
    pts.emplace_back(x, tiny);
    pts.emplace_back(tiny, -x);
    pts.emplace_back(-x, -tiny);
  }
  std::uniform_real_distribution<double> exponent(-1074, 1023);
  for (int i = 0; i < 20000; ++i) {
    const double x = std::ldexp(1.0 + unit(random), static_cast<int>(exponent(random)));
    const double y = std::ldexp(1.0 + unit(random), static_cast<int>(exponent(random)));
    pts.emplace_back(sign(random) ? x : -x, sign(random) ? y : -y);
    // The same magnitudes close together, as in a realistic ratio.
    const double near = x * (0.1 + unit(random) * 5);
    if (std::isfinite(near)) pts.emplace_back(sign(random) ? x : -x, sign(random) ? near : -near);
  }
  const double big = std::numeric_limits<double>::max();
  for (auto p : std::vector<std::pair<double, double>>{{big, big / 3},
                                                       {big, 1e-300},
                                                       {0x1p-1074, 0x1p-1073},
                                                       {0x1p-1074, 3e-320},
                                                       {1e-310, 1e300},
                                                       {2e-308, 3e-308}})
    pts.push_back(p);
  return pts;
}

TEST(PlaneTrigAgainstMpfr, Atan2InGrads) {
  Worst worst("atan2Gon");
  Exact pi, exact, yy, xx;
  mpfr_const_pi(pi.get(), MPFR_RNDN);
  for (const auto& [x, y] : points()) {
    mpfr_set_d(yy.get(), y, MPFR_RNDN);
    mpfr_set_d(xx.get(), x, MPFR_RNDN);
    mpfr_atan2(exact.get(), yy.get(), xx.get(), MPFR_RNDN);
    mpfr_mul_ui(exact.get(), exact.get(), 200, MPFR_RNDN);
    mpfr_div(exact.get(), exact.get(), pi.get(), MPFR_RNDN);
    const double got = atan2Gon(y, x);
    const double e = ulpError(got, exact.get());
    worst.note(e, hex(y) + ", " + hex(x));
    ASSERT_LE(e, ARCTANGENT_ULPS) << "atan2Gon(" << hex(y) << ", " << hex(x) << ")";
    ASSERT_EQ(std::signbit(got), std::signbit(y)) << hex(y) << ", " << hex(x);
  }
}

TEST(PlaneTrigAgainstMpfr, Hypotenuse) {
  Worst worst("hypotenuse");
  Exact exact, xx, yy;
  for (const auto& [x, y] : points()) {
    mpfr_set_d(xx.get(), x, MPFR_RNDN);
    mpfr_set_d(yy.get(), y, MPFR_RNDN);
    mpfr_hypot(exact.get(), xx.get(), yy.get(), MPFR_RNDN);
    const double got = hypotenuse(x, y);
    if (mpfr_cmp_d(exact.get(), std::numeric_limits<double>::max()) > 0) continue;  // beyond
    const double e = ulpError(got, exact.get());
    worst.note(e, hex(x) + ", " + hex(y));
    ASSERT_LE(e, HYPOTENUSE_ULPS) << "hypotenuse(" << hex(x) << ", " << hex(y) << ")";
  }
}

#else

TEST(PlaneTrigAgainstMpfr, Skipped) {
  GTEST_SKIP() << "MPFR (libmpfr-dev) is not installed: the ulp bounds are not measured";
}

#endif

}  // namespace
