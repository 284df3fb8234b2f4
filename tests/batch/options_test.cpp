// The command line in-process: the limits of every option with a range, taken at
// the edge and refused just beyond it, with the one-line problem a user sees.
#include "app/batch/core/options.h"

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
  std::string problem;  // in English
};

Parsed parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "wciecie-batch");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  Parsed result{};
  Text problem;
  result.ok =
      parseOptions(static_cast<int>(arguments.size()), argv.data(), result.options, problem);
  result.problem = render(problem, Language::English);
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

// The options of one output form: the columns by name in the order given, EPSG codes
// of 1 to 6 digits, and each refused with a form it does not shape.
TEST(Options, OutputFormOptions) {
  const AcceptedCase accepted[] = {
      {{"--format", "csv", "--columns", "nr,y,x,status"},
       [](const Options& o) {
         return o.columns == std::vector<int>{tableColumn("nr", AngleUnit::Gon),
                                              tableColumn("y", AngleUnit::Gon),
                                              tableColumn("x", AngleUnit::Gon),
                                              tableColumn("status", AngleUnit::Gon)};
       }},
      {{"--columns", "theta_gon", "--format", "tsv"},
       [](const Options& o) { return o.columns == std::vector<int>{tableColumnCount() - 2}; }},
      // The angles' columns are named in the unit of --angles, wherever it stands.
      {{"--format", "csv", "--columns", "theta_deg", "--angles", "deg"},
       [](const Options& o) { return o.columns == std::vector<int>{tableColumnCount() - 2}; }},
      {{"--format", "tsv", "--decimal-comma"}, [](const Options& o) { return o.decimalComma; }},
      {{"--format", "geojson", "--crs", "EPSG:2180"},
       [](const Options& o) { return o.crs == "EPSG:2180"; }},
      {{"--format", "geojson", "--crs", "EPSG:1"},
       [](const Options& o) { return o.crs == "EPSG:1"; }},
      {{"--format", "geojson", "--crs", "EPSG:999999"},
       [](const Options& o) { return o.crs == "EPSG:999999"; }},
      {{"--format", "dxf"}, [](const Options& o) { return o.format == Format::Dxf; }},
      {{"--format", "html"}, [](const Options& o) { return o.format == Format::Html; }},
  };
  for (const AcceptedCase& c : accepted) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    const Parsed parsed = parse(c.arguments);
    EXPECT_TRUE(parsed.ok) << parsed.problem;
    EXPECT_TRUE(c.holds(parsed.options));
  }
  const RefusedCase refused[] = {
      {{"--format", "csv", "--columns", "nr,X"}, "bad value for --columns: nr,X"},
      {{"--angles", "dms", "--format", "csv", "--columns", "gamma_gon"},
       "bad value for --columns: gamma_gon"},
      {{"--format", "csv", "--columns", "nr,y,nr"}, "bad value for --columns: nr,y,nr"},
      {{"--format", "csv", "--columns", "nr,"}, "bad value for --columns: nr,"},
      {{"--format", "csv", "--columns", ""}, "bad value for --columns: "},
      {{"--columns", "nr,x"}, "--columns is for --format csv or tsv"},
      {{"--format", "geojson", "--columns", "nr,x"}, "--columns is for --format csv or tsv"},
      {{"--format", "list", "--decimal-comma"}, "--decimal-comma is for --format csv or tsv"},
      {{"--format", "dxf", "--decimal-comma"}, "--decimal-comma is for --format csv or tsv"},
      {{"--format", "csv", "--crs", "EPSG:2180"}, "--crs is for --format geojson"},
      {{"--format", "geojson", "--crs", "EPSG:0"}, "bad value for --crs: EPSG:0"},
      {{"--format", "geojson", "--crs", "EPSG:1234567"}, "bad value for --crs: EPSG:1234567"},
      {{"--format", "geojson", "--crs", "epsg:2180"}, "bad value for --crs: epsg:2180"},
      {{"--format", "geojson", "--crs", "EPSG:"}, "bad value for --crs: EPSG:"},
      {{"--format", "geojson", "--crs", "EPSG:-2180"}, "bad value for --crs: EPSG:-2180"},
      {{"--format", "geojson", "--crs", "2180"}, "bad value for --crs: 2180"},
  };
  for (const RefusedCase& c : refused) {
    SCOPED_TRACE(c.arguments.back());
    const Parsed parsed = parse(c.arguments);
    EXPECT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.problem, c.problem);
  }
}

}  // namespace
