/* Writes N inline rows "nr xa ya xb yb alpha beta" of forward intersections with a
   good geometry, as a field book would hold them: coordinates in metres with three
   decimals in the ranges of the national grid, bases of 150 to 1500 m in every
   direction, angles in grads with four decimals (whole cc), the angle at P between
   50 and 150 gon and neither measured angle below 25 gon.

   usage: gen_rows N [SEED] > FILE      (the same N and SEED give the same bytes) */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static uint64_t state;

/* splitmix64: a fixed, portable sequence, unlike rand(). */
static uint64_t next(void) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

static double uniform(double low, double high) {
  return low + (high - low) * (double)(next() >> 11) * 0x1p-53;
}

static double roundTo(double x, double unit) {
  return round(x / unit) * unit;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: gen_rows N [SEED]\n");
    return 2;
  }
  const long rows = atol(argv[1]);
  state = argc > 2 ? strtoull(argv[2], NULL, 10) : 20261216;
  const double pi = 3.14159265358979323846;
  for (long i = 0; i < rows; ++i) {
    const double xa = roundTo(uniform(5500000, 5900000), 0.001);
    const double ya = roundTo(uniform(7400000, 7600000), 0.001);
    const double length = uniform(150, 1500);
    const double direction = uniform(0, 2 * pi);
    const double xb = roundTo(xa + length * cos(direction), 0.001);
    const double yb = roundTo(ya + length * sin(direction), 0.001);
    const double gamma = uniform(50, 150);
    const double alpha = roundTo(uniform(25, 175 - gamma), 0.0001);
    const double beta = roundTo(200 - gamma - alpha, 0.0001);
    if (printf("%ld %.3f %.3f %.3f %.3f %.4f %.4f\n", 1001 + i, xa, ya, xb, yb, alpha, beta) < 0)
      return 1;
  }
  return fflush(stdout) == 0 ? 0 : 1;
}
