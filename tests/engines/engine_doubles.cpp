// Every double of the intersection and its accuracy figures, bit for bit, for rows
// "nr xa ya xb yb alpha beta" on standard input: one line a row, the point number
// and then each double as 16 hexadecimal digits. Built once per engine, so that two
// builds' lines can be compared double by double.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "geodesy/accuracy.h"
#include "geodesy/intersection.h"
#include "numerics/extended_arithmetic.h"
#include "numerics/number_text.h"

namespace {

double entry(const char* token) {
  const TextToRealResult read = textToReal(token, std::strlen(token));
  return read.errorPosition == 0 ? storeDouble(read.value) : 0.0;
}

void put(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  std::printf(" %016" PRIx64, bits);
}

}  // namespace

int main() {
  initNumericEnvironment();
  char line[512];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    const char* fields[7];
    int count = 0;
    for (char* token = std::strtok(line, " \t\r\n"); token != nullptr && count < 7;
         token = std::strtok(nullptr, " \t\r\n"))
      fields[count++] = token;
    if (count < 7) continue;
    IntersectionData d = intersectionEntries(entry(fields[1]), entry(fields[2]), entry(fields[3]),
                                             entry(fields[4]), entry(fields[5]), entry(fields[6]));
    formDifferences(d);
    computeIntersection(d);
    const PointAccuracy figures = pointAccuracy(d, 10.0, 10.0);
    std::printf("%s", fields[0]);
    for (double value :
         {d.dAB, d.phi, d.azAB, d.sumAlphaBeta, d.dBP, d.azBP, d.dxBP, d.dyBP, d.xP, d.yP,
          figures.mxMm, figures.myMm, figures.mpMm, figures.aMm, figures.bMm, figures.thetaGon})
      put(value);
    std::printf("\n");
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
