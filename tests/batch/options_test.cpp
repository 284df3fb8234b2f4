// The command line in-process: the limits of every option with a range, taken at
// the edge and refused just beyond it, with the one-line problem a user sees.
#include "app/batch/options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace batch;

struct Parsed {
  bool ok;
  Options options;
  std::string problem;
};

Parsed parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "wciecie-batch");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  Parsed result{};
  result.ok =
      parseOptions(static_cast<int>(arguments.size()), argv.data(), result.options, result.problem);
  return result;
}

struct AcceptedCase {
  std::vector<std::string> arguments;
  std::function<bool(const Options&)> holds;  // the value taken
};

TEST(Options, EdgesOfEveryRangeAreTaken) {
  const AcceptedCase cases[] = {
      {{"--decimals", "0"}, [](const Options& o) { return o.decimals == 0; }},
      {{"--decimals", "9"}, [](const Options& o) { return o.decimals == 9; }},
      {{"--decimals=9"}, [](const Options& o) { return o.decimals == 9; }},
      {{"--min-angle", "0"}, [](const Options& o) { return o.quality.minAngleGon == 0; }},
      {{"--min-angle", "100"}, [](const Options& o) { return o.quality.minAngleGon == 100; }},
      {{"--min-angle", "0.0001"}, [](const Options& o) { return o.quality.minAngleGon == 0.0001; }},
      {{"--max-diff", "0"}, [](const Options& o) { return o.quality.maxDiffM == 0; }},
      {{"--max-diff", "0.000"}, [](const Options& o) { return o.quality.maxDiffM == 0; }},
      {{"--max-diff", "1e9"}, [](const Options& o) { return o.quality.maxDiffM == 1e9; }},
      {{"--sigma-angle", "0"},
       [](const Options& o) { return o.quality.hasSigmaDefault && o.quality.sigmaDefaultCc == 0; }},
      {{"--sigma-angle", "1e9"}, [](const Options& o) { return o.quality.sigmaDefaultCc == 1e9; }},
      {{"--jobs", "1"}, [](const Options& o) { return o.jobs == 1; }},
      {{"--jobs", "256"}, [](const Options& o) { return o.jobs == 256; }},
      // --min-angle and --sigma-angle in the unit of --angles, wherever it stands.
      {{"--min-angle", "27", "--angles", "deg"},
       [](const Options& o) {
         return o.quality.angles == AngleUnit::Degree && o.quality.minAngleGon == 30;
       }},
      {{"--angles", "deg", "--min-angle", "90"},
       [](const Options& o) { return o.quality.minAngleGon == 100; }},
      {{"--angles=dms", "--min-angle", "27-00-00"},
       [](const Options& o) {
         return o.quality.angles == AngleUnit::Dms && o.quality.minAngleGon == 30;
       }},
      {{"--angles", "dms", "--min-angle", "22.30"},
       [](const Options& o) { return o.quality.minAngleGon == 25; }},
      {{"--sigma-angle", "3.24", "--angles", "deg"},
       [](const Options& o) {
         return o.quality.hasSigmaDefault && o.quality.sigmaDefaultCc == 10;
       }},
      {{"--angles", "dms", "--sigma-angle", "1e9"},
       [](const Options& o) { return o.quality.sigmaDefaultCc == secondsToCc(1e9); }},
      {{"--angles", "gon", "--min-angle", "27", "--sigma-angle", "3.24"},
       [](const Options& o) {
         return o.quality.angles == AngleUnit::Gon && o.quality.minAngleGon == 27 &&
                o.quality.sigmaDefaultCc == 3.24;
       }},
      // Without the options, the defaults.
      {{"rows.txt"},
       [](const Options& o) {
         return o.decimals == 3 && o.quality.minAngleGon == 30 && o.quality.maxDiffM == 0.05 &&
                o.quality.angles == AngleUnit::Gon && !o.quality.hasSigmaDefault && o.jobs == 0 &&
                o.inputs.size() == 1;
       }},
  };
  for (const AcceptedCase& c : cases) {
    SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
    const Parsed parsed = parse(c.arguments);
    EXPECT_TRUE(parsed.ok) << parsed.problem;
    EXPECT_EQ(parsed.problem, "");
    EXPECT_TRUE(c.holds(parsed.options));
  }
}

struct RefusedCase {
  std::vector<std::string> arguments;
  const char* problem;
};

TEST(Options, JustBeyondEveryRangeIsRefused) {
  const RefusedCase cases[] = {
      {{"--decimals", "10"}, "bad value for --decimals: 10"},
      {{"--decimals", "-1"}, "bad value for --decimals: -1"},
      {{"--decimals", "1.5"}, "bad value for --decimals: 1.5"},
      {{"--decimals", ""}, "bad value for --decimals: "},
      {{"--decimals", "99999999999999999999"}, "bad value for --decimals: 99999999999999999999"},
      {{"--min-angle", "100.0001"}, "bad value for --min-angle: 100.0001"},
      {{"--min-angle", "-0.0001"}, "bad value for --min-angle: -0.0001"},
      {{"--min-angle", "-1"}, "bad value for --min-angle: -1"},
      {{"--min-angle", "30gon"}, "bad value for --min-angle: 30gon"},
      {{"--max-diff", "-1"}, "bad value for --max-diff: -1"},
      {{"--max-diff", "-0.001"}, "bad value for --max-diff: -0.001"},
      {{"--max-diff", "1.0000001e9"}, "bad value for --max-diff: 1.0000001e9"},
      {{"--max-diff", "1e99999"}, "bad value for --max-diff: 1e99999"},
      {{"--sigma-angle", "-1"}, "bad value for --sigma-angle: -1"},
      {{"--jobs", "0"}, "bad value for --jobs: 0"},
      {{"--angles", "rad"}, "bad value for --angles: rad"},
      {{"--angles", "DEG"}, "bad value for --angles: DEG"},
      {{"--angles", "deg", "--min-angle", "90.0001"}, "bad value for --min-angle: 90.0001"},
      {{"--min-angle", "91", "--angles", "deg"}, "bad value for --min-angle: 91"},
      {{"--angles", "dms", "--min-angle", "27-60-00"}, "bad value for --min-angle: 27-60-00"},
      {{"--angles", "dms", "--min-angle", "90-00-01"}, "bad value for --min-angle: 90-00-01"},
      {{"--angles", "dms", "--sigma-angle", "1-00-00"}, "bad value for --sigma-angle: 1-00-00"},
      {{"--angles", "deg", "--sigma-angle", "1.0000001e9"},
       "bad value for --sigma-angle: 1.0000001e9"},
      {{"--jobs", "257"}, "bad value for --jobs: 257"},
      {{"--format", "xml"}, "bad value for --format: xml"},
      {{"--separator", "|"}, "bad value for --separator: |"},
      {{"--decimals"}, "option --decimals needs a value"},
      {{"--colour"}, "unknown option --colour"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
    const Parsed parsed = parse(c.arguments);
    EXPECT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.problem, c.problem);
  }
}

}  // namespace

namespace {

// A parse that stops inside a group of short options must not leave getopt half way
// through that group for the next parse.
TEST(Options, EachParseStartsAfresh) {
  const Parsed stopped = parse({"-xq"});
  EXPECT_FALSE(stopped.ok);
  EXPECT_EQ(stopped.problem, "unknown option -x");
  const Parsed next = parse({"--decimals", "9"});
  ASSERT_TRUE(next.ok) << next.problem;
  EXPECT_EQ(next.options.decimals, 9);
  EXPECT_FALSE(next.options.quiet);
}

}  // namespace
