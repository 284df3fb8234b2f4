#include "geodesy/plane_trig.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

// ---- error-free transformations --------------------------------------------------
// A value held as hi + lo with |lo| at most half an ulp of hi: about 106 bits.
struct Pair {
  double hi, lo;
};

// a + b exactly, for any a and b.
Pair twoSum(double a, double b) {
  const double s = a + b;
  const double bVirtual = s - a;
  const double aVirtual = s - bVirtual;
  return {s, (a - aVirtual) + (b - bVirtual)};
}

// a + b exactly, when |a| >= |b| (or a is 0).
Pair fastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a split into two halves of at most 26 significant bits each, so that the products of
// halves are exact (Veltkamp). Needs |a| below 2^995.
Pair split(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// a * b exactly (Dekker), while the product and its error stay in the normal range.
// Without fused multiply-add, which the project does not let the compiler use.
Pair twoProduct(double a, double b) {
  const double p = a * b;
  const Pair x = split(a);
  const Pair y = split(b);
  const double err = ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
  return {p, err};
}

// pi / 200 and 200 / pi, each to about 106 bits (from MPFR).
constexpr Pair RADIANS_PER_GON = {0x1.015bf9217271ap-6, -0x1.c9bf81089c7a5p-61};
constexpr Pair GONS_PER_RADIAN = {0x1.fd4bbab8b494cp+5, 0x1.1199fd79380f2p-50};

constexpr double TWO_POW_600 = 0x1p600;
constexpr double TWO_POW_MINUS_600 = 0x1p-600;

// ---- sine and cosine on [0, pi/4] --------------------------------------------------
// Taylor series, the first omitted term below 2^-62 of the result for |x| <= pi/4.
// The coefficients are 1/k! rounded once, at compile time.
double sineTail(double x2) {  // (sin x - x) / x^3
  constexpr double c3 = -1.0 / 6.0, c5 = 1.0 / 120.0, c7 = -1.0 / 5040.0, c9 = 1.0 / 362880.0,
                   c11 = -1.0 / 39916800.0, c13 = 1.0 / 6227020800.0, c15 = -1.0 / 1307674368000.0,
                   c17 = 1.0 / 355687428096000.0;
  return c3 + x2 * (c5 + x2 * (c7 + x2 * (c9 + x2 * (c11 + x2 * (c13 + x2 * (c15 + x2 * c17))))));
}

double cosineTail(double x2) {  // (cos x - 1 + x^2 / 2) / x^4
  constexpr double c4 = 1.0 / 24.0, c6 = -1.0 / 720.0, c8 = 1.0 / 40320.0, c10 = -1.0 / 3628800.0,
                   c12 = 1.0 / 479001600.0, c14 = -1.0 / 87178291200.0,
                   c16 = 1.0 / 20922789888000.0, c18 = -1.0 / 6402373705728000.0;
  return c4 + x2 * (c6 + x2 * (c8 + x2 * (c10 + x2 * (c12 + x2 * (c14 + x2 * (c16 + x2 * c18))))));
}

// The sine and cosine of an angle of 0 to 50 grads.
SineCosine sinCosOctant(double gon) {
  // The angle in radians to about 106 bits: x = xh + xl. Below 2^-900 grads the error
  // term of the product would underflow; there the sine is the angle in radians
  // (the cubic term lies far below its last bit) and the cosine 1.
  if (gon < 0x1p-900) {
    const double scaled = gon * TWO_POW_600;  // exact
    const double radians = scaled * RADIANS_PER_GON.hi + scaled * RADIANS_PER_GON.lo;
    return {radians * TWO_POW_MINUS_600, 1.0};
  }
  const Pair p = twoProduct(gon, RADIANS_PER_GON.hi);
  const Pair x = fastTwoSum(p.hi, p.lo + gon * RADIANS_PER_GON.lo);
  const double x2 = x.hi * x.hi;

  // sin(xh + xl) = sin xh + xl cos xh; cos xh is 1 - xh^2 / 2 to the precision xl needs.
  const double sine = x.hi + (x.lo * (1.0 - 0.5 * x2) + x.hi * x2 * sineTail(x2));

  // cos(xh + xl) = cos xh - xl sin xh, with 1 - xh^2 / 2 formed exactly first: its
  // rounding would otherwise be a quarter of an ulp of the result.
  const Pair square = twoProduct(x.hi, x.hi);
  const Pair half = {0.5 * square.hi, 0.5 * square.lo};  // exact
  const Pair head = fastTwoSum(1.0, -half.hi);
  const double cosine = head.hi + (head.lo - half.lo - x.hi * x.lo + x2 * x2 * cosineTail(x2));
  return {sine, cosine};
}

// ---- arctangent ------------------------------------------------------------------
// (atan t - t) / t^3 for |t| <= 3/16: the Taylor series, the first omitted term
// t^24 / 25 below 2^-62 of the result.
double arctangentTail(double t2) {
  constexpr double c[] = {-1.0 / 3,  1.0 / 5,  -1.0 / 7,  1.0 / 9,  -1.0 / 11, 1.0 / 13,
                          -1.0 / 15, 1.0 / 17, -1.0 / 19, 1.0 / 21, -1.0 / 23};
  double sum = c[10];
  for (int i = 9; i >= 0; --i) sum = c[i] + t2 * sum;
  return sum;
}

// atan(k / 8) in grads for k = 0 to 8, to about 106 bits (from MPFR); k = 1 is never
// used (the series covers it).
constexpr Pair ARCTANGENT_OF_EIGHTHS[] = {
    {0.0, 0.0},
    {0.0, 0.0},
    {0x1.f31101d88874fp+3, 0x1.ed66d1675d722p-51},
    {0x1.6d70d8864e5ddp+4, 0x1.698518c448b48p-50},
    {0x1.d8447fe46cbbdp+4, 0x1.fe73601b6032fp-52},
    {0x1.1c7e070e9ecf8p+5, -0x1.7e3d7c4403d5ap-49},
    {0x1.47bb801b93443p+5, -0x1.fe73601b6032fp-51},
    {0x1.6e18dc5eccadap+5, 0x1.5b512e633c7d4p-49},
    {50.0, 0.0},
};

// u / v to about 106 bits: rh + rl, rl from the remainder u - rh v, exact by Dekker's
// product while u, v and the ratio stay well inside the normal range.
Pair ratio(double u, double v) {
  const double rh = u / v;
  const Pair product = twoProduct(rh, v);
  return {rh, ((u - product.hi) - product.lo) / v};
}

// atan(u / v) in grads for a ratio below 2^-500, where atan r = r to far below the last
// bit. u and v are brought apart into the middle of the range, each by its own power
// of two, and the product's scale is taken back at the end: one rounding, or two where
// the result is subnormal (still within an ulp).
double arctangentOfTinyRatio(double u, double v) {
  double back = 1.0;
  if (u < 0x1p-400) {
    u *= TWO_POW_600;
    back = TWO_POW_MINUS_600;
  }
  double backAgain = 1.0;
  if (v > 0x1p500) {
    v *= TWO_POW_MINUS_600;
    backAgain = TWO_POW_MINUS_600;
  }
  const Pair r = ratio(u, v);
  const Pair main = twoProduct(r.hi, GONS_PER_RADIAN.hi);
  const double gon = main.hi + (main.lo + r.hi * GONS_PER_RADIAN.lo + r.lo * GONS_PER_RADIAN.hi);
  return gon * back * backAgain;
}

// atan(u / v) in grads as hi + lo, for 0 < u <= v, v finite: 0 to 50.
Pair arctangentOctant(double u, double v) {
  if (u / v < 0x1p-500) return {arctangentOfTinyRatio(u, v), 0.0};
  // Both brought near 1 (exact: a power of two, and u stays normal since u / v is not
  // tiny), so that the remainder of the ratio is exact.
  if (v > 0x1p500) {
    u *= TWO_POW_MINUS_600;
    v *= TWO_POW_MINUS_600;
  } else if (v < 0x1p-400) {
    u *= TWO_POW_600;
    v *= TWO_POW_600;
  }
  const auto [rh, rl] = ratio(u, v);

  // Up to 3/16 the series; above it atan r = atan c + atan((r - c) / (1 + r c)) with c
  // the nearest eighth, which leaves |t| <= 1/16. r - c is exact (Sterbenz: r lies
  // within c / 2 of c).
  const int k = static_cast<int>(8.0 * rh + 0.5);
  double t, tl;
  Pair base = ARCTANGENT_OF_EIGHTHS[0];
  if (k <= 1) {
    t = rh;
    tl = rl;
  } else {
    const double c = k / 8.0;
    t = ((rh - c) + rl) / (1.0 + rh * c);
    tl = 0.0;
    base = ARCTANGENT_OF_EIGHTHS[k];
  }
  // atan t = t + t^3 tail(t^2), turned into grads with the product's error kept.
  const double t2 = t * t;
  const double radiansRest = tl + t * t2 * arctangentTail(t2);
  const Pair main = twoProduct(t, GONS_PER_RADIAN.hi);
  const double rest = main.lo + t * GONS_PER_RADIAN.lo + radiansRest * GONS_PER_RADIAN.hi;
  const Pair head = twoSum(base.hi, main.hi);
  return {head.hi, head.lo + base.lo + rest};
}

}  // namespace

SineCosine sinCosGon(double angleGon) {
  if (!std::isfinite(angleGon)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan};
  }
  // Every step of the reduction is exact: fmod is, and each subtraction meets operands
  // within a factor of two of each other (Sterbenz).
  double r = std::fmod(angleGon, 400.0);  // (-400, 400), the sign of the angle
  const bool negative = r < 0;
  r = std::fabs(r);
  int quadrant = 0;
  if (r >= 200.0) {
    r -= 200.0;
    quadrant = 2;
  }
  if (r >= 100.0) {
    r -= 100.0;
    quadrant += 1;
  }
  const bool complement = r > 50.0;  // sin(100 - r) = cos r
  if (complement) r = 100.0 - r;

  SineCosine sc = sinCosOctant(r);
  if (complement) std::swap(sc.sin, sc.cos);
  switch (quadrant) {
    case 1:
      sc = {sc.cos, -sc.sin};
      break;
    case 2:
      sc = {-sc.sin, -sc.cos};
      break;
    case 3:
      sc = {-sc.cos, sc.sin};
      break;
    default:
      break;
  }
  if (negative) sc.sin = -sc.sin;
  // A zero is +0 (the exact zeros at the axis directions come out as -0 in some
  // quadrants): adding +0 turns -0 into +0 and changes no other value.
  return {sc.sin + 0.0, sc.cos + 0.0};
}

double atan2Gon(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  const bool backwards = std::signbit(x);
  double angle;  // in [0, 200], for y >= 0
  if (ay == 0) {
    angle = backwards ? 200.0 : 0.0;
  } else if (std::isinf(ax) || std::isinf(ay)) {
    const double fromX = std::isinf(ay) ? (std::isinf(ax) ? 50.0 : 100.0) : 0.0;
    angle = backwards ? 200.0 - fromX : fromX;
  } else if (ax == 0) {
    angle = 100.0;
  } else {
    // The octant's angle g in [0, 50], then the quadrant's offset in grads, exact:
    //   x >= |y|:  g;   |y| > x > 0:  100 - g;   |y| > -x:  100 + g;   -x >= |y|:  200 - g.
    const bool steep = ay > ax;
    const Pair g = steep ? arctangentOctant(ax, ay) : arctangentOctant(ay, ax);
    double offset = 0.0, sign = 1.0;
    if (steep) {
      offset = 100.0;
      sign = backwards ? 1.0 : -1.0;
    } else if (backwards) {
      offset = 200.0;
      sign = -1.0;
    }
    const Pair head = twoSum(offset, sign * g.hi);
    angle = head.hi + (head.lo + sign * g.lo);
  }
  return std::signbit(y) ? -angle : angle;
}

double hypotenuse(double x, double y) {
  double big = std::fabs(x);
  double small = std::fabs(y);
  if (std::isinf(big) || std::isinf(small)) return std::numeric_limits<double>::infinity();
  if (std::isnan(big) || std::isnan(small)) return std::numeric_limits<double>::quiet_NaN();
  if (small > big) std::swap(big, small);
  if (small == 0) return big;
  // sqrt(1 + r^2) with r below 2^-27 rounds to 1 (r^2 / 2 is below a quarter ulp), and
  // the square of `small` would underflow next to that of `big`.
  if (small < big * 0x1p-27) return big;
  // Scaled by a power of two (exact) so that neither square overflows or underflows;
  // the ratio above keeps `small` within 2^27 of `big`.
  double scale = 1.0;
  if (big > 0x1p500) {
    big *= TWO_POW_MINUS_600;
    small *= TWO_POW_MINUS_600;
    scale = TWO_POW_600;
  } else if (big < 0x1p-400) {
    big *= TWO_POW_600;
    small *= TWO_POW_600;
    scale = TWO_POW_MINUS_600;
  }
  // The sum of squares to about 106 bits, its root, and one Newton step on the
  // remainder s - h^2 (exact by Dekker's product) to correct the root's rounding.
  const Pair bb = twoProduct(big, big);
  const Pair ss = twoProduct(small, small);
  const Pair head = fastTwoSum(bb.hi, ss.hi);
  const double sumLo = head.lo + bb.lo + ss.lo;
  const double h = std::sqrt(head.hi);
  const Pair hh = twoProduct(h, h);
  const double remainder = ((head.hi - hh.hi) - hh.lo) + sumLo;
  return (h + remainder / (2.0 * h)) * scale;
}
