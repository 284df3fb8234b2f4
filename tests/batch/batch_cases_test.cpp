// The table of batch cases (tests/data/batch_cases/, one folder a case) against the
// real executable: exact standard output and error, exit code, and the files left in
// the folder. A case folder holds
//   args              the arguments, one a line
//   stdin             standard input (absent: /dev/null)
//   expected.stdout   expected.stderr   expected.exit
//   expected.file.F   the bytes file F must hold after the run
//   expected.pl.stdout   expected.pl.stderr
//                     where present, the case runs again under a Polish locale
//                     (LANG=pl_PL.UTF-8) and must give these, with the same exit
//                     code and files
// and any input files. No other file may appear (no temporary left behind).
// Every case runs as written and again with one and with three worker threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "batch_run.h"

namespace {

namespace fs = std::filesystem;
using batch_test::readFile;

const fs::path CASES = WCIECIE_BATCH_CASES;
constexpr char EXPECTED_FILE[] = "expected.file.";

bool isCaseFile(const std::string& name) {
  return name == "args" || name == "stdin" || name.rfind("expected.", 0) == 0;
}

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(CASES))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> argumentsOf(const fs::path& folder) {
  std::vector<std::string> arguments;
  const std::string text = readFile(folder / "args");
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    arguments.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return arguments;
}

class BatchCase : public ::testing::TestWithParam<std::string> {};

// A locale a case runs under, and the files of what it must write there.
struct Locale {
  const char* name;
  std::vector<std::pair<std::string, std::string>> environment;
  const char* out;
  const char* err;
};

TEST_P(BatchCase, ExactOutputExitCodeAndFiles) {
  const fs::path folder = CASES / GetParam();
  const std::vector<std::string> arguments = argumentsOf(folder);
  const int exitCode = std::stoi(readFile(folder / "expected.exit"));

  const Locale locales[] = {
      {"English", {}, "expected.stdout", "expected.stderr"},
      {"Polish", {{"LANG", "pl_PL.UTF-8"}}, "expected.pl.stdout", "expected.pl.stderr"},
  };
  const std::vector<std::vector<std::string>> prefixes = {{}, {"--jobs", "1"}, {"--jobs", "3"}};
  for (const Locale& locale : locales) {
    // The English run always; the Polish one where the case says what it gives.
    if (!locale.environment.empty() && !fs::exists(folder / locale.out) &&
        !fs::exists(folder / locale.err))
      continue;
    SCOPED_TRACE(std::string(locale.name) + " locale");
    const std::string out = readFile(folder / locale.out);
    const std::string err = readFile(folder / locale.err);
    batch_test::Surroundings surroundings;
    surroundings.environment = locale.environment;
    for (const std::vector<std::string>& prefix : prefixes) {
      SCOPED_TRACE(prefix.empty() ? "as written" : "with " + prefix[0] + " " + prefix[1]);
      batch_test::WorkFolder work;
      std::set<std::string> allowed;
      for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(EXPECTED_FILE, 0) == 0)
          allowed.insert(name.substr(sizeof EXPECTED_FILE - 1));
        if (isCaseFile(name)) continue;
        fs::copy(entry.path(), work.path() / name);
        allowed.insert(name);
      }
      std::vector<std::string> run = prefix;
      run.insert(run.end(), arguments.begin(), arguments.end());
      const fs::path input = folder / "stdin";
      const batch_test::RunResult result = batch_test::runBatch(
          work.path(), run, fs::exists(input) ? input.string() : "", surroundings);

      EXPECT_EQ(result.exitCode, exitCode);
      EXPECT_EQ(result.out, out);
      EXPECT_EQ(result.err, err);
      for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(EXPECTED_FILE, 0) != 0) continue;
        const std::string target = name.substr(sizeof EXPECTED_FILE - 1);
        EXPECT_EQ(readFile(work.path() / target), readFile(entry.path())) << target;
      }
      for (const std::string& name : work.names())
        EXPECT_TRUE(allowed.count(name)) << "left behind: " << name;
    }
  }
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, BatchCase, ::testing::ValuesIn(caseNames()), testName);

}  // namespace
