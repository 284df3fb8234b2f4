// The floor under the batch program's speed: the intersection engine alone, on rows
// already in memory as doubles, with no reading, parsing, formatting or writing.
//
// usage: batch_engine_floor ROWS_FILE [PASSES]
// Reads the inline rows "nr xa ya xb yb alpha beta" once, then computes every row
// (formDifferences + computeIntersection on a fresh record, as the programs do) in
// PASSES timed passes (default 7), and prints the median rates in rows per second
// of wall time and of CPU time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "geodesy/intersection.h"
#include "numerics/extended_arithmetic.h"

namespace {

struct Row {
  double xA, yA, xB, yB, alpha, beta;
};

std::vector<Row> readRows(const char* path) {
  std::FILE* file = std::fopen(path, "r");
  if (!file) {
    std::perror(path);
    std::exit(2);
  }
  std::vector<Row> rows;
  char nr[64];
  Row r;
  while (std::fscanf(file, "%63s %lf %lf %lf %lf %lf %lf", nr, &r.xA, &r.yA, &r.xB, &r.yB, &r.alpha,
                     &r.beta) == 7)
    rows.push_back(r);
  std::fclose(file);
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: batch_engine_floor ROWS_FILE [PASSES]\n");
    return 2;
  }
  const std::vector<Row> rows = readRows(argv[1]);
  const int passes = argc > 2 ? std::atoi(argv[2]) : 7;
  if (rows.empty() || passes < 1) {
    std::fprintf(stderr, "batch_engine_floor: no rows\n");
    return 2;
  }
  initNumericEnvironment();

  // Wall time, and the process's CPU time, which other work on the machine leaves
  // nearly untouched.
  std::vector<double> wallRates, cpuRates;
  double checksum = 0;  // every result is used, so no pass is work thrown away
  for (int pass = 0; pass < passes; ++pass) {
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    for (const Row& r : rows) {
      IntersectionData d = intersectionEntries(r.xA, r.yA, r.xB, r.yB, r.alpha, r.beta);
      formDifferences(d);
      computeIntersection(d);
      checksum += d.xP - d.xB;
    }
    const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    wallRates.push_back(static_cast<double>(rows.size()) / elapsed.count());
    cpuRates.push_back(static_cast<double>(rows.size()) / cpuSeconds);
  }
  std::sort(wallRates.begin(), wallRates.end());
  std::sort(cpuRates.begin(), cpuRates.end());
  std::printf("%.0f %.0f rows/s (wall, CPU; medians of %d passes over %zu rows; checksum %.3f)\n",
              wallRates[wallRates.size() / 2], cpuRates[cpuRates.size() / 2], passes, rows.size(),
              checksum);
  return 0;
}
