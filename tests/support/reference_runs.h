// The whole-run reference vectors (tests/data/runs.tsv, from an exact rational model
// of the program's arithmetic): six entries as typed, and what the dialogue gives.
#pragma once

#include <string>
#include <vector>

namespace reference_runs {

struct ReferenceRun {
  int line = 0;              // in the file, for traces
  std::string entries[6];    // xA, yA, xB, yB, alpha, beta as typed
  bool printed = false;      // the dialogue printed P (possibly infinite)
  std::string xText, yText;  // as the result lines print them, when printed
  std::string failureClass;  // the failure that ends the run, when not printed
};

// Every run of the file, in its order.
std::vector<ReferenceRun> load(const char* path);

}  // namespace reference_runs
