// The accuracy figures against the thing they describe: the scatter of P when the
// measured angles scatter.
//
// For each geometry the two angles are perturbed with normal noise of the stated
// standard deviations (fixed seed), P is computed again by the real engine for every
// sample, and the sample scatter of P is compared with pointAccuracy's figures:
//   - the standard deviations of X and Y with m_x and m_y, and their root sum of
//     squares with m_P;
//   - the samples projected on the claimed major axis (bearing theta) and on the
//     axis across it: their standard deviations with a and b, and their correlation
//     with zero (a wrong bearing shows as a correlation between the two);
//   - the share of samples inside the claimed 1-sigma ellipse with that of a
//     two-dimensional normal distribution, 1 - exp(-1/2) = 39.35 %.
// The noise is small (10-25 cc), so the linearised figures hold to far better than
// the tolerances; the sampling error of a standard deviation from 200,000 samples
// is about 0.16 %.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <numbers>
#include <ostream>
#include <random>
#include <string>

#include "geodesy/accuracy.h"
#include "geodesy/intersection.h"
#include "numerics/extended_arithmetic.h"
#include "support/failure_capture.h"
#include "support/solved_intersection.h"

namespace {

constexpr int SAMPLES = 200'000;
constexpr double RELATIVE_TOLERANCE = 0.02;  // on standard deviations
constexpr double CORRELATION_TOLERANCE = 0.015;
constexpr double SHARE_TOLERANCE = 0.01;  // on the share inside the ellipse

struct Geometry {
  const char* name;
  double xA, yA, xB, yB, alpha, beta;  // m, grads
  double sigmaAlphaCc, sigmaBetaCc;
};

// Unequal standard deviations and unequal distances AP, BP throughout, so that a
// figure which pairs an angle with the wrong ray or the wrong distance shows.
const Geometry GEOMETRIES[] = {
    // The angle at P 90 gon, AP about 1.5 times BP.
    {"good", 5000, 5000, 5300, 5400, 40, 70, 10, 15},
    // The angle at P 15 gon: P far out, a long and narrow ellipse along the rays.
    {"narrow", 5000, 5000, 5300, 5400, 140, 45, 10, 20},
    // The angle at P 182 gon: P close to the base, the ellipse across the rays.
    {"flat", 5000, 5000, 5300, 5400, 12, 6, 10, 20},
    // A->B due east, the engine's own branch for a base along an axis.
    {"base along Y", 2000, 1000, 2000, 1800, 55, 75, 15, 10},
    // A->B due north, negative angles: P to the left of the base.
    {"base along X, mirrored", 1000, 1000, 1600, 1000, -40, -70, 10, 25},
};

// A failed case names its geometry instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const Geometry& g, std::ostream* os) {
  *os << g.name;
}

// P of the geometry's control points with the angles of one sample.
IntersectionData solve(const Geometry& g, double alpha, double beta) {
  return solvedIntersection(g.xA, g.yA, g.xB, g.yB, alpha, beta);
}

// Sums of the samples' offsets from the computed P, in metres, in extended.
struct Moments {
  long double n = 0, x = 0, y = 0, xx = 0, yy = 0, xy = 0;
  void add(long double a, long double b) {
    n += 1;
    x += a;
    y += b;
    xx += a * a;
    yy += b * b;
    xy += a * b;
  }
  long double varianceX() const { return (xx - x * x / n) / (n - 1); }
  long double varianceY() const { return (yy - y * y / n) / (n - 1); }
  long double covariance() const { return (xy - x * y / n) / (n - 1); }
};

class AccuracySimulation : public FailureTest, public ::testing::WithParamInterface<Geometry> {};

TEST_P(AccuracySimulation, SampleScatterOfPMatchesTheFigures) {
  const Geometry& g = GetParam();
  const IntersectionData nominal = solve(g, g.alpha, g.beta);
  const PointAccuracy claimed = pointAccuracy(nominal, g.sigmaAlphaCc, g.sigmaBetaCc);
  ASSERT_GT(claimed.bMm, 0);
  ASSERT_GE(claimed.aMm, claimed.bMm);

  // Unit vectors of the claimed axes: theta is a bearing, from +X towards +Y.
  const long double theta = claimed.thetaGon * RADIANS_PER_GON;
  const long double majorX = std::cos(theta), majorY = std::sin(theta);
  const long double aM = claimed.aMm / 1000, bM = claimed.bMm / 1000;

  std::mt19937_64 engine(20261216);
  std::normal_distribution<double> standardNormal(0.0, 1.0);
  const double sigmaAlphaGon = g.sigmaAlphaCc / CC_PER_GRAD;
  const double sigmaBetaGon = g.sigmaBetaCc / CC_PER_GRAD;

  Moments xy;    // offsets in X and Y
  Moments axes;  // offsets along the claimed major and minor axes
  long double inside = 0;
  for (int i = 0; i < SAMPLES; ++i) {
    const double alpha = g.alpha + sigmaAlphaGon * standardNormal(engine);
    const double beta = g.beta + sigmaBetaGon * standardNormal(engine);
    const IntersectionData d = solve(g, alpha, beta);
    const long double dx = static_cast<long double>(d.xP) - nominal.xP;
    const long double dy = static_cast<long double>(d.yP) - nominal.yP;
    xy.add(dx, dy);
    const long double along = dx * majorX + dy * majorY;
    const long double across = -dx * majorY + dy * majorX;
    axes.add(along, across);
    const long double u = along / aM, v = across / bM;
    if (u * u + v * v <= 1) ++inside;
  }

  const auto mm = [](long double variance) {
    return static_cast<double>(std::sqrt(variance) * 1000);
  };
  const double sampleMx = mm(xy.varianceX());
  const double sampleMy = mm(xy.varianceY());
  const double sampleMp = mm(xy.varianceX() + xy.varianceY());
  const double sampleA = mm(axes.varianceX());
  const double sampleB = mm(axes.varianceY());
  const double correlation =
      static_cast<double>(axes.covariance() / std::sqrt(axes.varianceX() * axes.varianceY()));
  const double share = static_cast<double>(inside / SAMPLES);

  SCOPED_TRACE(::testing::Message()
               << g.name << ": claimed mx " << claimed.mxMm << " my " << claimed.myMm << " a "
               << claimed.aMm << " b " << claimed.bMm << " theta " << claimed.thetaGon
               << "; sampled mx " << sampleMx << " my " << sampleMy << " a " << sampleA << " b "
               << sampleB << " correlation " << correlation << " inside " << share);
  EXPECT_NEAR(sampleMx, claimed.mxMm, RELATIVE_TOLERANCE * claimed.mxMm);
  EXPECT_NEAR(sampleMy, claimed.myMm, RELATIVE_TOLERANCE * claimed.myMm);
  EXPECT_NEAR(sampleMp, claimed.mpMm, RELATIVE_TOLERANCE * claimed.mpMm);
  EXPECT_NEAR(sampleA, claimed.aMm, RELATIVE_TOLERANCE * claimed.aMm);
  EXPECT_NEAR(sampleB, claimed.bMm, RELATIVE_TOLERANCE * claimed.bMm);
  EXPECT_NEAR(correlation, 0.0, CORRELATION_TOLERANCE);
  EXPECT_NEAR(share, 1 - std::exp(-0.5), SHARE_TOLERANCE);
}

INSTANTIATE_TEST_SUITE_P(Geometries, AccuracySimulation, ::testing::ValuesIn(GEOMETRIES),
                         [](const ::testing::TestParamInfo<Geometry>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
