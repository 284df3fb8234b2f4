// The command line in-process: the limits of every option with a range, taken at
// the edge and refused just beyond it, with the one-line problem a user sees; the
// table of options whole, in getopt's arrays and in --help in both languages.
#include "app/batch/core/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch/core/option_table.h"
#include "app/batch/core/quoted_text.h"

namespace {

using namespace batch;

// What one parse gave. The options are there to be read even when ok is false, so a test that
// looks at a value checks ok first, or at least reports it beside the value.
struct Parsed {
  bool ok;
  Options options;
  std::string problem;  // in English
};

// Builds the argument vector main would get and runs the real parser on it. The strings are taken
// by value because they are changed here and because the parser wants pointers to writable
// characters; they live until the parser has returned.
Parsed parse(std::vector<std::string> arguments) {
  // The program's name fills place 0, which getopt skips: without it the first argument of a case
  // would go unread. It goes in before any pointer is taken, since the insertion moves the strings
  // and a short string carries its characters with it.
  arguments.insert(arguments.begin(), "wciecie-batch");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  // The null pointer ends the array as it does for main. It is not counted: the count passed below
  // is that of the strings, so argv[count] is this null.
  argv.push_back(nullptr);
  // The braces start ok at false and the options at their initial values, so what a test reads
  // comes from this parse or from the defaults.
  Parsed result{};
  Text problem;
  result.ok =
      parseOptions(static_cast<int>(arguments.size()), argv.data(), result.options, problem);
  // Always rendered in English, whatever --lang the arguments give, so one expected text serves
  // each case.
  result.problem = render(problem, Language::English);
  return result;
}

// A command line that must be taken, written without the program's name, and a check of its own.
// The check is a function because the rows look at different fields, some at several at once.
struct AcceptedCase {
  std::vector<std::string> arguments;
  std::function<bool(const Options&)> holds;  // the value taken
};

// Each row is parsed on its own and its check is run on the result. Figures are compared with ==,
// with no tolerance, so a conversion between units must land exactly on the round value: 22.30 in
// dms is 22 degrees 30 minutes, or 22.5 degrees, and must give 25 gon, not a neighbour of it.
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
      // The words, each spelling.
      {{"--lang", "pl"},
       [](const Options& o) { return o.hasLanguage && o.language == Language::Polish; }},
      {{"--lang", "en"},
       [](const Options& o) { return o.hasLanguage && o.language == Language::English; }},
      {{"--separator", ";"}, [](const Options& o) { return o.separator == Separator::Semicolon; }},
      {{"--separator", "semicolon"},
       [](const Options& o) { return o.separator == Separator::Semicolon; }},
      {{"--separator", "comma"}, [](const Options& o) { return o.separator == Separator::Comma; }},
      {{"--separator", "space"}, [](const Options& o) { return o.separator == Separator::Blank; }},
      {{"--format", "tsv"}, [](const Options& o) { return o.format == Format::Tsv; }},
      // --min-angle and --sigma-angle in the unit of --angles, wherever it stands.
      {{"--min-angle", "27", "--angles", "deg"},
       [](const Options& o) {
         // A full circle is 360 degrees or 400 gon, so 27 degrees are 27 * 400 / 360 = 30 gon.
         // Here --min-angle stands before --angles, so its value can be converted only after the
         // rest of the line has been seen.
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
         // A circle has 1,296,000 seconds and 4,000,000 cc, so 3.24 seconds are 3.24 * 4,000,000 /
         // 1,296,000 = 10 cc. The sigma follows the unit of --angles just as the angle does.
         return o.quality.hasSigmaDefault && o.quality.sigmaDefaultCc == 10;
       }},
      {{"--angles", "dms", "--sigma-angle", "1e9"},
       [](const Options& o) { return o.quality.sigmaDefaultCc == secondsToCc(1e9); }},
      {{"--angles", "gon", "--min-angle", "27", "--sigma-angle", "3.24"},
       [](const Options& o) {
         // With gon named outright both figures stay as typed: 27 is not turned into 30, nor 3.24
         // into 10, as they are under deg.
         return o.quality.angles == AngleUnit::Gon && o.quality.minAngleGon == 27 &&
                o.quality.sigmaDefaultCc == 3.24;
       }},
      // A decimal comma, as the files have it, in every option that takes a figure
      // or an angle, and in each unit of --angles.
      {{"--max-diff", "0,005"}, [](const Options& o) { return o.quality.maxDiffM == 0.005; }},
      {{"--min-angle", "30,5"}, [](const Options& o) { return o.quality.minAngleGon == 30.5; }},
      {{"--sigma-angle", "7,5"}, [](const Options& o) { return o.quality.sigmaDefaultCc == 7.5; }},
      {{"--angles", "deg", "--min-angle", "27,9"},
       [](const Options& o) { return o.quality.minAngleGon == 31; }},
      {{"--angles", "dms", "--min-angle", "22,30"},
       [](const Options& o) { return o.quality.minAngleGon == 25; }},
      {{"--angles", "dms", "--min-angle", "27-00-00,0"},
       [](const Options& o) { return o.quality.minAngleGon == 30; }},
      {{"--sigma-angle", "3,24", "--angles", "deg"},
       [](const Options& o) { return o.quality.sigmaDefaultCc == 10; }},
      // Without the options, the defaults.
      {{"rows.txt"},
       [](const Options& o) {
         // Zero jobs is a default that --jobs itself refuses, so it can stand for "not given". A
         // sigma of 0 is a value a user may give, which is why its absence is told by
         // hasSigmaDefault and not by the figure.
         return o.decimals == 3 && o.quality.minAngleGon == 30 && o.quality.maxDiffM == 0.05 &&
                o.quality.angles == AngleUnit::Gon && !o.quality.hasSigmaDefault && o.jobs == 0 &&
                o.inputs.size() == 1;
       }},
  };
  for (const AcceptedCase& c : cases) {
    // The first two arguments name the case in a failure message. The size is looked at first
    // because a case such as --decimals=9 has one argument and no second to read.
    SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
    const Parsed parsed = parse(c.arguments);
    EXPECT_TRUE(parsed.ok) << parsed.problem;
    // A parse that succeeds must leave no problem text behind, not merely return true.
    EXPECT_EQ(parsed.problem, "");
    // Runs even when the parse failed, as the checks above do not stop the test; one bad row then
    // does not hide the rows after it.
    EXPECT_TRUE(c.holds(parsed.options));
  }
}

// A command line that must be refused and the whole problem text, compared by its characters and
// not by a fragment, so a change of wording in the program has to be made here too.
struct RefusedCase {
  std::vector<std::string> arguments;
  const char* problem;
};

// Most values lie one small step past an edge: 1.0000001e9 is 100 above the limit of 1e9, and
// 90-00-01 is one second past the right angle. The others are of a wrong form, such as 27-60-00
// with its 60 minutes, or 1-00-00 for a sigma, which is a figure and not an angle. The value is
// quoted back as typed, not as converted.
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
      // One decimal separator at most, as in a row's field; the comma is no
      // separator of thousands either.
      {{"--max-diff", "0,0,5"}, "bad value for --max-diff: 0,0,5"},
      {{"--max-diff", "0,005.1"}, "bad value for --max-diff: 0,005.1"},
      {{"--min-angle", "100,0001"}, "bad value for --min-angle: 100,0001"},
      {{"--sigma-angle", "1,000,000,001"}, "bad value for --sigma-angle: 1,000,000,001"},
      {{"--sigma-angle", ","}, "bad value for --sigma-angle: ,"},
      {{"--decimals", "3,0"}, "bad value for --decimals: 3,0"},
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
      // Of the options read in the unit of --angles, --min-angle first, then
      // --sigma-angle, then --columns; an option read where it stands before them all.
      {{"--format", "csv", "--columns", "nr,X", "--sigma-angle", "x", "--min-angle", "200"},
       "bad value for --min-angle: 200"},
      {{"--columns", "nr,X", "--sigma-angle", "x"}, "bad value for --sigma-angle: x"},
      {{"--min-angle", "200", "--decimals", "10"}, "bad value for --decimals: 10"},
      {{"--jobs", "257"}, "bad value for --jobs: 257"},
      {{"--format", "xml"}, "bad value for --format: xml"},
      {{"--separator", "|"}, "bad value for --separator: |"},
      {{"--separator", "Tab"}, "bad value for --separator: Tab"},
      {{"--lang", ""}, "bad value for --lang: "},
      {{"--lang", "PL"}, "bad value for --lang: PL"},
      {{"--lang", "pl_PL"}, "bad value for --lang: pl_PL"},
      {{"--lang", "de"}, "bad value for --lang: de"},
      {{"--lang", "polski"}, "bad value for --lang: polski"},
      {{"--decimals"}, "option --decimals needs a value"},
      {{"--colour"}, "unknown option --colour"},
      // A value given to an option that takes none, by its whole name or a beginning:
      // named as that, whatever the C library's getopt would say.
      {{"--quiet=1"}, "option --quiet takes no value"},
      {{"--decimal-comma=yes"}, "option --decimal-comma takes no value"},
      {{"--qui=1"}, "option --quiet takes no value"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
    const Parsed parsed = parse(c.arguments);
    EXPECT_FALSE(parsed.ok);
    // The text also shows which problem wins when a line has two. For --min-angle 200 --decimals
    // 10 it names --decimals, though it stands second, because the angle waits until --angles is
    // known.
    EXPECT_EQ(parsed.problem, c.problem);
  }
}

}  // namespace

namespace {

// A parse that stops inside a group of short options must not leave getopt half way
// through that group for the next parse.
TEST(Options, EachParseStartsAfresh) {
  // The parser stops at the unknown x with the q of the same argument still unread. getopt keeps
  // its place within such a group in variables that outlive the call.
  const Parsed stopped = parse({"-xq"});
  EXPECT_FALSE(stopped.ok);
  EXPECT_EQ(stopped.problem, "unknown option -x");
  // 9 differs from the default of 3, so finding it proves that this line was read from its first
  // argument.
  const Parsed next = parse({"--decimals", "9"});
  ASSERT_TRUE(next.ok) << next.problem;
  EXPECT_EQ(next.options.decimals, 9);
  // The options of this parse are new, so quiet could be set here only by the q left over from the
  // parse before.
  EXPECT_FALSE(next.options.quiet);
}

// The options of one output form: the columns by name in the order given, EPSG codes
// of 1 to 6 digits, and each refused with a form it does not shape.
TEST(Options, OutputFormOptions) {
  // Rows pair an option with a form it shapes, in either order on the line: whether the two fit is
  // judged on the whole line, so --columns may come before the --format that allows it.
  const AcceptedCase accepted[] = {
      {{"--format", "csv", "--columns", "nr,y,x,status"},
       [](const Options& o) {
         // Columns are kept as indices into the table, in the order asked for, y before x here.
         // The indices are looked up by name, so a column added to the table does not break this
         // row. The rows for theta take the count less 2, the last column but one, and expect the
         // same index for theta_gon and theta_deg: the unit changes the name, not the place.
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
      // The report names its system and its job; the texts are kept as given.
      {{"--format", "html", "--crs", "EPSG:2178"},
       [](const Options& o) { return o.crs == "EPSG:2178"; }},
      {{"--format", "html", "--title", "Dzia\u0142ka 12/3 <a>"},
       [](const Options& o) { return o.title == "Dzia\u0142ka 12/3 <a>"; }},
      {{"--format", "html", "--contractor", " Biuro  X "},
       [](const Options& o) { return o.contractor == " Biuro  X "; }},
      {{"--format", "html", "--registration", "GK.6640.1.2026"},
       [](const Options& o) { return o.job == "GK.6640.1.2026"; }},
      // The combined list in every form it has, and its order; the drawing's scale.
      {{"--combined-list", "--points", "k.txt"},
       [](const Options& o) { return o.combined && o.order == ListOrder::Input; }},
      {{"--points", "k.txt", "--format", "tsv", "--combined-list", "--order", "number"},
       [](const Options& o) { return o.combined && o.order == ListOrder::Number; }},
      {{"--format", "csv", "--order", "input", "--combined-list", "--points", "k.txt"},
       [](const Options& o) { return o.hasOrder && o.order == ListOrder::Input; }},
      {{"--format", "dxf", "--combined-list", "--points", "k.txt"},
       [](const Options& o) { return o.combined; }},
      {{"--format", "geojson", "--combined-list", "--points", "k.txt"},
       [](const Options& o) { return o.combined; }},
      {{"--format", "dxf", "--scale", "1000"},
       [](const Options& o) { return o.scale == 1000 && !o.combined; }},
      {{"--format", "dxf", "--scale", "1"}, [](const Options& o) { return o.scale == 1; }},
      // As a plan's title block writes it.
      {{"--format", "dxf", "--scale", "1:500"}, [](const Options& o) { return o.scale == 500; }},
      {{"--format", "dxf", "--scale=1:1"}, [](const Options& o) { return o.scale == 1; }},
      {{"--format", "dxf", "--scale", "1000000"},
       [](const Options& o) { return o.scale == 1000000; }},
      {{"--format", "dxf"}, [](const Options& o) { return o.scale == DEFAULT_SCALE; }},
  };
  for (const AcceptedCase& c : accepted) {
    // Both arguments are read without a look at the size, so a row in this table needs at least
    // two; a single --option=value would be read past its end.
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    const Parsed parsed = parse(c.arguments);
    EXPECT_TRUE(parsed.ok) << parsed.problem;
    EXPECT_TRUE(c.holds(parsed.options));
  }
  // Two sorts of refusal. A bad value is quoted: nr,X fails by its capital, nr,y,nr by the repeat,
  // "nr," by the empty last name, and 2:500 because only a 1 may stand before the colon of a
  // scale. A good value with the wrong company gets a sentence saying what the option is for or
  // what it needs: --columns nr,x alone is refused because the form without --format is neither
  // csv nor tsv.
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
      {{"--format", "csv", "--crs", "EPSG:2180"}, "--crs is for --format geojson or html"},
      // The report's head belongs to the report alone.
      {{"--title", "T"}, "--title is for --format html"},
      {{"--format", "geojson", "--contractor", "C"}, "--contractor is for --format html"},
      {{"--format", "csv", "--registration", "1"}, "--registration is for --format html"},
      {{"--format", "html", "--title", ""}, "bad value for --title: "},
      {{"--format", "html", "--registration", ""}, "bad value for --registration: "},
      {{"--format", "geojson", "--crs", "EPSG:0"}, "bad value for --crs: EPSG:0"},
      {{"--format", "geojson", "--crs", "EPSG:1234567"}, "bad value for --crs: EPSG:1234567"},
      {{"--format", "geojson", "--crs", "epsg:2180"}, "bad value for --crs: epsg:2180"},
      {{"--format", "geojson", "--crs", "EPSG:"}, "bad value for --crs: EPSG:"},
      {{"--format", "geojson", "--crs", "EPSG:-2180"}, "bad value for --crs: EPSG:-2180"},
      {{"--format", "geojson", "--crs", "2180"}, "bad value for --crs: 2180"},
      {{"--combined-list"},
       "--combined-list needs --points (inline rows give no numbers of their stations)"},
      {{"--format", "dxf", "--combined-list"},
       "--combined-list needs --points (inline rows give no numbers of their stations)"},
      {{"--format", "html", "--combined-list", "--points", "k.txt"},
       "--combined-list is for --format list, csv, tsv, dxf or geojson"},
      {{"--format", "csv", "--columns", "nr,x", "--combined-list", "--points", "k.txt"},
       "--columns is not for --combined-list, which has its own"},
      {{"--order", "number", "--points", "k.txt"},
       "--order is for --combined-list with --format list, csv or tsv"},
      {{"--format", "dxf", "--order", "input", "--combined-list", "--points", "k.txt"},
       "--order is for --combined-list with --format list, csv or tsv"},
      {{"--combined-list", "--points", "k.txt", "--order", "numbers"},
       "bad value for --order: numbers"},
      {{"--format", "csv", "--scale", "500"}, "--scale is for --format dxf"},
      {{"--format", "dxf", "--scale", "0"}, "bad value for --scale: 0"},
      {{"--format", "dxf", "--scale", "1000001"}, "bad value for --scale: 1000001"},
      {{"--format", "dxf", "--scale", "1:0"}, "bad value for --scale: 1:0"},
      {{"--format", "dxf", "--scale", "2:500"}, "bad value for --scale: 2:500"},
      {{"--format", "dxf", "--scale", "1:"}, "bad value for --scale: 1:"},
      {{"--format", "dxf", "--scale", "1:1:500"}, "bad value for --scale: 1:1:500"},
      {{"--format", "dxf", "--scale", "1: 500"}, "bad value for --scale: 1: 500"},
  };
  for (const RefusedCase& c : refused) {
    // The last argument, since the row with --combined-list alone has no second one.
    SCOPED_TRACE(c.arguments.back());
    const Parsed parsed = parse(c.arguments);
    EXPECT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.problem, c.problem);
  }
}

}  // namespace

namespace {

// The options a help text names: every word that starts with '-' after a blank, to
// the punctuation after it.
std::set<std::string> optionsNamed(const std::string& help) {
  // A set, so an option mentioned several times in the help counts once and the result can be
  // compared with the table's names directly.
  std::set<std::string> named;
  std::size_t at = 0;
  // Looking for the blank together with the dash leaves out dashes inside a word, as in one-byte.
  // A text " -a, --abc=N" gives -a and --abc.
  while ((at = help.find(" -", at)) != std::string::npos) {
    // Steps from the blank to the dash, where the word begins; this also carries the next search
    // past the match, without which the loop would not end.
    ++at;
    // A full stop is not among the ends, so a help text that closes a sentence with an option's
    // name yields that name with the stop attached, and the comparison with the table fails. A
    // word that ends the text has no end here, and substr then takes what is left.
    const std::size_t end = help.find_first_of(" ,:;=\n)", at);
    const std::string word = help.substr(at, end - at);
    // A dash alone, or one closing a sentence, is not an option and is passed over.
    if (word.size() > 1 && word != "-.") named.insert(word);
  }
  return named;
}

// `word` in `text` with no letter or digit right before or after it.
bool holdsWord(std::string_view text, std::string_view word) {
  // The cast is needed because isalnum is undefined for negative values, which the bytes of Polish
  // letters are where char is signed.
  const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  // Goes on one byte after a rejected match, not after its end, so a match overlapping it is still
  // seen.
  for (std::size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    // The edges of the text are tested before the neighbours are read, so nothing outside it is
    // touched. In "listing, list" the match at 0 is rejected for the i after it, and the one at 9
    // is accepted because it ends the text.
    if ((at == 0 || !alnum(text[at - 1])) && (end == text.size() || !alnum(text[end]))) return true;
  }
  return false;
}

bool wellFormedUtf8(std::string_view text) {
  // Starts true and can only turn false: one malformed piece settles the answer, whatever follows
  // it.
  bool good = true;
  forEachCharacter(text, [&](std::string_view, bool wellFormed) { good &= wellFormed; });
  return good;
}

// The tests of the table run over this list. A language added to the program has to be added here
// and in the function below, which gives the English text for anything but Polish.
const Language LANGUAGES[] = {Language::English, Language::Polish};

// The pointer may be null, as the argument of an option that takes no value may be; the caller
// tests it before reading through it.
const char* in(const TextPair& text, Language language) {
  return language == Language::Polish ? text.polish : text.english;
}

// Every entry complete: names once each, a value's name and a text in both languages,
// the words and ranges its kind needs, and whatever is read in the unit of --angles
// read late, once --angles is known.
TEST(OptionTable, EveryEntryComplete) {
  // These sets gather what earlier entries used, and insert reports a repeat. Views are compared
  // by their characters, where plain pointers would be compared by address and let two equal names
  // pass.
  std::set<std::string_view> names;
  std::set<char> letters;
  std::set<int> lateRanks;
  for (const OptionEntry& entry : optionTable()) {
    SCOPED_TRACE(entry.name);
    EXPECT_TRUE(names.insert(entry.name).second) << "named twice";
    if (entry.letter) {
      EXPECT_TRUE(letters.insert(entry.letter).second) << "letter twice";
    }
    EXPECT_NE(entry.set, nullptr);
    const bool takesValue = entry.kind != ValueKind::None;
    for (Language language : LANGUAGES) {
      const char* argument = in(entry.argument, language);
      const char* help = in(entry.help, language);
      // An equality, so it holds both ways: an option with a value must name it, and one without
      // must not. Null and the empty string both count as no name, and null is tested first.
      EXPECT_EQ(argument != nullptr && *argument != '\0', takesValue);
      // Stops the test here, because the lines below read through the pointer.
      ASSERT_NE(help, nullptr);
      EXPECT_NE(*help, '\0');
      EXPECT_TRUE(wellFormedUtf8(help));
      // Every word --help should name, named in the option's own text.
      for (const OptionWord& word : entry.words) {
        // An alias is accepted on the command line but need not appear in the help.
        if (!word.alias) {
          // Looks for a whole word, as a plain search would find the en of --lang inside a word
          // like "when".
          EXPECT_TRUE(holdsWord(help, word.word)) << word.word;
        }
      }
    }
    EXPECT_EQ(entry.kind == ValueKind::Word, !entry.words.empty());
    // Begins anew for each entry: two options may share a word, but within one option it must lead
    // to one meaning.
    std::set<std::string_view> words;
    for (const OptionWord& word : entry.words) {
      EXPECT_TRUE(words.insert(word.word).second) << word.word << " twice";
    }
    if (entry.kind == ValueKind::Whole || entry.kind == ValueKind::Figure ||
        entry.kind == ValueKind::Angle) {
      // Strictly less, so a range left at zero for both ends is caught as well as one turned
      // round.
      EXPECT_LT(entry.low, entry.high);
    }
    // An angle needs the unit to be converted, and the columns need it for their names: gamma_gon
    // is refused under dms.
    if (entry.kind == ValueKind::Angle || entry.kind == ValueKind::Columns) {
      EXPECT_GT(entry.late, 0) << "read before --angles is known";
    }
    // Zero means the option is read where it stands, so many entries may have it. The other ranks
    // must differ, because they settle which late option is read first and so which of two
    // problems is reported.
    if (entry.late) {
      EXPECT_TRUE(lateRanks.insert(entry.late).second) << "late rank twice";
    }
  }
}

// getopt_long is given every entry, as it is in the table, and its answers lead back
// to the entry.
TEST(OptionTable, GetoptArraysHoldEveryEntry) {
  const std::span<const OptionEntry> table = optionTable();
  const option* longOptions = getoptLongOptions();
  const std::string shortOptions = getoptShortOptions();
  // With a leading colon getopt prints nothing itself and answers a missing value with ':' instead
  // of '?', which keeps it apart from an unknown option.
  ASSERT_EQ(shortOptions.substr(0, 1), ":");
  std::size_t letters = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const OptionEntry& entry = table[i];
    SCOPED_TRACE(entry.name);
    // A null name marks the end of the array, so an array shorter than the table stops the test
    // here before anything past its end is read.
    ASSERT_NE(longOptions[i].name, nullptr);
    EXPECT_STREQ(longOptions[i].name, entry.name);
    EXPECT_EQ(longOptions[i].has_arg,
              entry.kind == ValueKind::None ? no_argument : required_argument);
    // With a null flag getopt_long returns val; otherwise it would store val elsewhere and return
    // 0, and the lookup below would have nothing to go by.
    EXPECT_EQ(longOptions[i].flag, nullptr);
    // Compares addresses, so the answer must be this very element of the table and not an equal
    // copy.
    EXPECT_EQ(optionOfGetopt(longOptions[i].val), &entry);
    // An option with no letter has no place in the short string; the way back from its val has
    // been checked above.
    if (!entry.letter) continue;
    ++letters;
    EXPECT_EQ(longOptions[i].val, entry.letter);
    // Begins at 1 to pass over the leading colon.
    const std::size_t at = shortOptions.find(entry.letter, 1);
    ASSERT_NE(at, std::string::npos);
    // A colon after the letter means it takes a value. For the last letter substr gives an empty
    // string, which is no colon, so the end of the string needs no case of its own.
    EXPECT_EQ(shortOptions.substr(at + 1, 1) == ":", entry.kind != ValueKind::None);
  }
  EXPECT_EQ(longOptions[table.size()].name, nullptr) << "the zero entry ends the array";
  // What is left without the leading colon and the value marks must be the letters counted above:
  // ":ab:c" has 5 characters, less 1, less 1 colon, so 3 letters. This catches a letter that
  // belongs to no entry.
  EXPECT_EQ(shortOptions.size() - 1 - std::count(shortOptions.begin() + 1, shortOptions.end(), ':'),
            letters);
  // Holds while no option uses z as its letter; an option that takes it needs another unused
  // letter here.
  EXPECT_EQ(optionOfGetopt('z'), nullptr);
  // getopt's answer for a missing value must not be taken for an option.
  EXPECT_EQ(optionOfGetopt(':'), nullptr);
}

// --help in each language names every option of the table, with its value's name,
// and names no option the table lacks.
TEST(OptionTable, HelpNamesEveryOptionInBothLanguages) {
  // Names are stored with their dashes, the form in which optionsNamed finds them.
  std::set<std::string> options;
  for (const OptionEntry& entry : optionTable()) {
    options.insert(std::string("--") + entry.name);
    if (entry.letter) options.insert(std::string("-") + entry.letter);
  }
  for (Language language : LANGUAGES) {
    SCOPED_TRACE(language == Language::Polish ? "Polish" : "English");
    const std::string help = helpText(language);
    EXPECT_TRUE(wellFormedUtf8(help));
    // Equal sets fail both ways: for an option the help leaves out, and for one that some help
    // text mentions but the table does not have.
    EXPECT_EQ(optionsNamed(help), options);
    for (const OptionEntry& entry : optionTable()) {
      // The line break and two blanks tie the search to the start of a line, so a mention of the
      // option within another's text does not count.
      std::string names = "\n  ";
      if (entry.letter) names += std::string("-") + entry.letter + ", ";
      names += std::string("--") + entry.name;
      if (entry.kind != ValueKind::None) names += std::string(" ") + in(entry.argument, language);
      // A line of its own starts with the option's names, and the first line of its
      // text follows them after blanks.
      const std::size_t at = help.find(names + " ");
      // Stops the test because the position is used below. The blank added to the search keeps a
      // name from matching the start of a longer one.
      ASSERT_NE(at, std::string::npos) << names;
      const std::string_view text = in(entry.help, language);
      // Just the first line of the text is compared; a text of one line has no break and is taken
      // whole.
      const std::string_view firstLine = text.substr(0, text.find('\n'));
      // Line breaks are skipped as well as blanks, so the text may also begin on the line below
      // the names.
      const std::size_t start = help.find_first_not_of(" \n", at + names.size());
      EXPECT_EQ(help.substr(start, firstLine.size()), firstLine) << names;
    }
  }
  // Guards against a help that ignores the language it is asked for.
  EXPECT_NE(helpText(Language::English), helpText(Language::Polish));
}

}  // namespace
