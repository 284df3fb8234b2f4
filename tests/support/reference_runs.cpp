/*
 * Turns tab-separated text into run records, in file order, skipping empty lines and those
 * starting with '#'.
 */
#include "support/reference_runs.h"

#include <fstream>
#include <sstream>

namespace reference_runs {

std::vector<ReferenceRun> load(const char* path) {
  std::vector<ReferenceRun> runs;
  // A file that cannot be opened gives an empty vector, not an error.
  std::ifstream file(path);
  std::string line;
  int number = 0;
  while (std::getline(file, line)) {
    // Counted before the skip, so skipped lines still count towards the reported position.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream columns(line);
    std::string field;
    while (std::getline(columns, field, '\t')) fields.push_back(field);
    ReferenceRun run;
    run.line = number;
    // at() throws std::out_of_range when a line has too few columns.
    for (int i = 0; i < 6; ++i) run.entries[i] = fields.at(i);
    run.printed = fields.at(6) == "P";
    if (run.printed) {
      run.xText = fields.at(7);
      run.yText = fields.at(8);
    } else {
      run.failureClass = fields.at(7);  // after "fail"
    }
    runs.push_back(run);
  }
  return runs;
}

}  // namespace reference_runs
