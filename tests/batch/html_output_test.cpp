// --format html through the real program: the same bytes for the same
// SOURCE_DATE_EPOCH whatever the time zone, the date the only difference between
// two epochs, the messages and exit code of the other forms, names from the command
// line escaped, -o FILE, the locale's language, the usage errors of options that
// belong to other forms, long names cut, and a report on standard output that breaks
// off.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/batch/core/quoted_text.h"
#include "app/batch/forms/report_date.h"
#include "batch_run.h"

namespace {

namespace fs = std::filesystem;
using batch_test::readFile;
using batch_test::runBatch;
using batch_test::RunResult;
using batch_test::Surroundings;
using batch_test::WorkFolder;
using batch_test::writeFile;

const fs::path EXAMPLES = WCIECIE_EXAMPLES;
const std::vector<std::string> WORKED = {"--points", "points.txt", "fieldbook.txt"};

// A folder holding the worked example's field book and points list.
class HtmlOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"points.txt", "fieldbook.txt"})
      fs::copy_file(EXAMPLES / name, folder.path() / name);
  }

  RunResult run(std::vector<std::string> arguments,
                std::vector<std::pair<std::string, std::string>> environment = {
                    {"SOURCE_DATE_EPOCH", "1700000000"}}) {
    arguments.insert(arguments.begin(), "--format=html");
    Surroundings surroundings;
    surroundings.environment = std::move(environment);
    return runBatch(folder.path(), arguments, "", surroundings);
  }

  WorkFolder folder;
};

// The report with each figure's fraction box taken out, its mark and decimals left
// in place: the figures as a reader sees them.
std::string plain(std::string_view html) {
  constexpr std::string_view OPEN = "<span class=\"fraction\">", CLOSE = "</span>";
  std::string out;
  for (std::size_t at = 0;;) {
    const std::size_t open = html.find(OPEN, at);
    if (open == std::string_view::npos) return out += html.substr(at);
    const std::size_t close = html.find(CLOSE, open);
    out += html.substr(at, open - at);
    out += html.substr(open + OPEN.size(), close - open - OPEN.size());
    at = close + CLOSE.size();
  }
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
    text.replace(at, from.size(), to), at += to.size();
  return text;
}

TEST_F(HtmlOutput, SameEpochSameBytesInAnyTimeZone) {
  const RunResult first = run(WORKED);
  const RunResult second =
      run(WORKED, {{"SOURCE_DATE_EPOCH", "1700000000"}, {"TZ", "Pacific/Kiritimati"}});
  const RunResult third =
      run(WORKED, {{"SOURCE_DATE_EPOCH", "1700000000"}, {"TZ", "America/Los_Angeles"}});
  ASSERT_NE(first.out.find("<time class=\"report-date\" datetime=\"2023-11-14T22:13:20+00:00\">"
                           "2023-11-14 22:13:20 +00:00</time>"),
            std::string::npos);
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(first.out, third.out);
  // Another epoch changes the date and nothing else.
  const RunResult later = run(WORKED, {{"SOURCE_DATE_EPOCH", "1800000000"}});
  EXPECT_NE(later.out, first.out);
  EXPECT_EQ(
      replaced(replaced(later.out, "2027-01-15 08:00:00 +00:00", "2023-11-14 22:13:20 +00:00"),
               "2027-01-15T08:00:00+00:00", "2023-11-14T22:13:20+00:00"),
      first.out);
}

TEST_F(HtmlOutput, MessagesAndExitCodeThoseOfTheList) {
  const RunResult html = run(WORKED);
  const RunResult list = runBatch(folder.path(), WORKED);
  EXPECT_EQ(html.exitCode, 1);  // 207 failed
  EXPECT_EQ(html.exitCode, list.exitCode);
  EXPECT_EQ(html.err, list.err);
  // Every point of the list, and the failed one, has its section.
  for (const char* nr : {"201", "203", "205", "206", "207"})
    EXPECT_NE(html.out.find(std::string("data-nr=\"") + nr + "\""), std::string::npos) << nr;
  EXPECT_NE(html.out.find("6 rows read, 4 points computed, 1 weak, 1 failed"), std::string::npos);
  // Each with the place of its (first) row, as the messages name it.
  for (const auto& [nr, place] : {std::pair{"201", "First row: fieldbook.txt:3<"},
                                  std::pair{"205", "First row: fieldbook.txt:6<"},
                                  std::pair{"207", "Row: fieldbook.txt:8<"}}) {
    // The section's own attribute, not the overview's marks.
    const std::size_t start = html.out.find(std::string("data-nr=\"") + nr + "\">");
    const std::size_t end = html.out.find("</section>", start);
    ASSERT_NE(start, std::string::npos) << nr;
    EXPECT_NE(html.out.substr(start, end - start).find(place), std::string::npos) << nr;
  }
  // The list's coordinates, as it prints them.
  for (const char* figure : {"5360.120", "4720.450", "4300.000", "2400.004", "4850.000"})
    EXPECT_NE(plain(html.out).find(std::string(">") + figure + "<"), std::string::npos) << figure;
}

// The overview: each station the rows use once (101 serves four rows), the unused 104
// not at all, and 201 and 203, computed before they serve as stations of 206, as new
// points only.
TEST_F(HtmlOutput, OverviewDrawsEachStationOnce) {
  const std::string html = run(WORKED).out;
  const std::size_t start = html.find("<section class=\"report-overview\">");
  ASSERT_NE(start, std::string::npos);
  const std::string overview = html.substr(start, html.find("</section>", start) - start);
  std::vector<std::string> controls;
  // Known points are triangles.
  const std::string mark = "<polygon class=\"point control\" data-nr=\"";
  for (std::size_t at = overview.find(mark); at != std::string::npos;
       at = overview.find(mark, at + 1)) {
    const std::size_t nr = at + mark.size();
    controls.push_back(overview.substr(nr, overview.find('"', nr) - nr));
  }
  std::sort(controls.begin(), controls.end());
  EXPECT_EQ(controls, (std::vector<std::string>{"101", "102", "103"}));
  for (const char* nr : {"201", "203", "205", "206"})
    EXPECT_NE(overview.find(std::string("data-nr=\"") + nr + "\""), std::string::npos) << nr;
}

// A point whose two determinations lie 221.5 mm apart fails: the report shows each
// determination with the row it was read from, so that the surveyor can find the
// blunder, and no figure of the point itself anywhere (the overview marks it
// without a position).
TEST_F(HtmlOutput, FailedCheckShowsEachDeterminationAndNoPoint) {
  const std::string rows[] = {
      "201 5300.000 5400.000 5000.000 5000.000 46.5841 101.0569\n",
      "201 5600.000 4900.000 5300.000 5400.000 106.5412 28.7866\n",
      "203 5600.000 4900.000 5000.000 5000.000 55.6262 53.9248\n",
  };
  writeFile(folder.path() / "rows.txt", rows[0] + rows[1] + rows[2]);
  const RunResult html = run({"rows.txt"});
  const RunResult list = runBatch(folder.path(), {"rows.txt"});
  EXPECT_EQ(html.exitCode, 1);
  EXPECT_EQ(html.err, list.err);
  EXPECT_NE(html.err.find("rows.txt:1: 201: check difference 221.5 mm beyond 50 mm"),
            std::string::npos);

  const std::size_t start = html.out.find(
      "<section class=\"report-point status-failed\" "
      "data-nr=\"201\">");
  ASSERT_NE(start, std::string::npos);
  const std::string section =
      plain(html.out.substr(start, html.out.find("</section>", start) - start));
  EXPECT_NE(section.find("check difference 221.5 mm beyond 50 mm"), std::string::npos);
  // Each determination's own P, as that row alone gives it, in its row of the table,
  // with the place of its row.
  std::size_t previous = 0;
  for (int i = 0; i < 2; ++i) {
    writeFile(folder.path() / "one.txt", rows[i]);
    const std::string alone = runBatch(folder.path(), {"one.txt"}).out;
    const std::size_t x = alone.find_first_not_of(' ', alone.find(' '));
    const std::string xP = alone.substr(x, alone.find(' ', x) - x);
    const std::size_t row = section.find("<tr><td>" + std::to_string(i + 1) + "</td>");
    ASSERT_NE(row, std::string::npos) << i;
    const std::string line = section.substr(row, section.find("</tr>", row) - row);
    EXPECT_NE(line.find(">" + xP + "<"), std::string::npos) << line;
    EXPECT_NE(line.find(">rows.txt:" + std::to_string(i + 1) + "</td>"), std::string::npos) << line;
    EXPECT_GT(row, previous);
    previous = row;
  }
  EXPECT_EQ(section.find("<tr><td>3</td>"), std::string::npos);
  // No result table and no sketch: the point has no position to draw.
  EXPECT_EQ(section.find("report-result"), std::string::npos);
  EXPECT_EQ(section.find("<svg"), std::string::npos);
  // The mean the two would give, had they agreed, appears nowhere in the report.
  const RunResult averaged = runBatch(folder.path(), {"--max-diff", "1", "rows.txt"});
  ASSERT_EQ(averaged.exitCode, 0);
  const std::string mean = averaged.out.substr(0, averaged.out.find('\n'));
  for (std::size_t at = mean.find_first_not_of(' ', mean.find(' ')); at != std::string::npos;
       at = mean.find_first_not_of(' ', mean.find(' ', at))) {
    const std::string figure = mean.substr(at, mean.find(' ', at) - at);
    EXPECT_EQ(plain(html.out).find(">" + figure + "<"), std::string::npos) << figure;
  }
  EXPECT_EQ(html.out.find("<circle class=\"point new\" data-nr=\"201\""), std::string::npos);
  EXPECT_NE(html.out.find("<circle class=\"point new\" data-nr=\"203\""), std::string::npos);
  EXPECT_NE(html.out.find("3 rows read, 1 points computed, 0 weak, 1 failed"), std::string::npos);
}

TEST_F(HtmlOutput, NamesFromTheCommandLineEscaped) {
  const std::string name =
      "a<b>&\"c\" \xc5\x81\xc3\xb3"
      "d\xc5\xba.txt";
  fs::rename(folder.path() / "fieldbook.txt", folder.path() / name);
  const RunResult result = run({"--points", "points.txt", name});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.out.find("a&lt;b&gt;&amp;&quot;c&quot; \xc5\x81\xc3\xb3"
                            "d\xc5\xba.txt"),
            std::string::npos);
  EXPECT_EQ(result.out.find("<b>"), std::string::npos);
}

// Point numbers are the field book's: markup, quotes, bytes of no UTF-8 character
// (a Windows-1250 field book, decoded as it is read). None may reach the document as
// markup or as a broken character, in the tables, the sketches or the overview alike.
TEST_F(HtmlOutput, PointNumbersNeverMarkupNorBrokenCharacters) {
  writeFile(folder.path() / "rows.txt",
            "<script>x\xff 5000 5000 5300 5400 60 55\n"
            "\"'&\xa3</svg> 5000 5000 5300 5400 61 54\n"
            "<b> 5000 5000 5000 5000 60 55\n");
  const RunResult result = run({"rows.txt"});
  EXPECT_EQ(result.exitCode, 1);  // <b>: control points coincide
  for (const char* raw : {"<script", "</svg> ", "<b>", "\xff", "\xa3<"})
    EXPECT_EQ(result.out.find(raw), std::string::npos) << raw;
  // 0xFF is U+02D9 there, 0xA3 the letter L with stroke.
  for (const char* escaped :
       {"&lt;script&gt;x\xcb\x99", "&quot;&apos;&amp;\xc5\x81&lt;/svg&gt;", "&lt;b&gt;"})
    EXPECT_NE(result.out.find(escaped), std::string::npos) << escaped;
  bool wellFormed = true;
  batch::forEachCharacter(result.out, [&](std::string_view, bool good) { wellFormed &= good; });
  EXPECT_TRUE(wellFormed);
  // Every sketch's element is closed: as many </svg> as <svg.
  std::size_t opened = 0, closed = 0;
  for (std::size_t at = 0; (at = result.out.find("<svg", at)) != std::string::npos; ++at) ++opened;
  for (std::size_t at = 0; (at = result.out.find("</svg>", at)) != std::string::npos; ++at)
    ++closed;
  EXPECT_EQ(opened, 3u);  // the overview and two points
  EXPECT_EQ(closed, opened);
}

TEST_F(HtmlOutput, IntoAFileStandardOutputEmpty) {
  const RunResult toFile = run({"-o", "report.html", "--points", "points.txt", "fieldbook.txt"});
  const RunResult toOutput = run(WORKED);
  EXPECT_EQ(toFile.exitCode, 1);
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(readFile(folder.path() / "report.html"), toOutput.out);
}

TEST_F(HtmlOutput, InTheLanguageOfTheLocale) {
  const RunResult polish =
      run(WORKED, {{"SOURCE_DATE_EPOCH", "1700000000"}, {"LC_ALL", "pl_PL.UTF-8"}});
  EXPECT_NE(polish.out.find("<html lang=\"pl\">"), std::string::npos);
  EXPECT_NE(polish.out.find("nieudany: nieznany punkt: 109"), std::string::npos);
  const RunResult english = run({"--lang", "en", "--points", "points.txt", "fieldbook.txt"},
                                {{"SOURCE_DATE_EPOCH", "1700000000"}, {"LC_ALL", "pl_PL.UTF-8"}});
  EXPECT_EQ(english.out, run(WORKED).out);
}

TEST_F(HtmlOutput, AnEmptyRunIsAWholeDocument) {
  writeFile(folder.path() / "empty.txt", "# nothing measured\n");
  const RunResult result = run({"empty.txt"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.out.starts_with("<!DOCTYPE html>\n"));
  EXPECT_TRUE(result.out.ends_with("</html>\n"));
  EXPECT_NE(result.out.find("0 rows read, 0 points computed, 0 weak, 0 failed"), std::string::npos);
  EXPECT_EQ(result.out.find("report-point"), std::string::npos);
}

TEST_F(HtmlOutput, OptionsOfOtherFormsAreUsageErrors) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--decimal-comma", "fieldbook.txt"},
        std::vector<std::string>{"--columns", "nr,x", "fieldbook.txt"}}) {
    const RunResult result = run(arguments);
    SCOPED_TRACE(arguments[0]);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
  }
}

// The part of `text` from `from` to the next `to` after it.
std::string between(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t start = text.find(from);
  if (start == std::string::npos) return {};
  return text.substr(start, text.find(to, start) - start);
}

// The head from the command line, in the report's language, with the version
// --version prints; and the known points the rows used: 101 to 103, not the unused
// 104, nor 201 and 203, which 206 uses but the run computed.
TEST_F(HtmlOutput, HeadAndKnownPointsOfTheWorkedExample) {
  const std::vector<std::string> arguments = {
      "--crs",          "EPSG:2178", "--title",  "Obiekt <12>", "--contractor", "Biuro & syn",
      "--registration", "GK.1.2026", "--points", "points.txt",  "fieldbook.txt"};
  const RunResult english = run(arguments);
  EXPECT_EQ(english.exitCode, 1);
  std::string version = runBatch(folder.path(), {"--version"}).out;
  version.resize(version.find('\n'));
  const std::string head = between(english.out, "<header>", "</header>");
  for (const std::string& row :
       {std::string("<tr><th>Coordinate system</th><td>PL-2000 zone 7 (EPSG:2178)</td></tr>"),
        std::string("<tr><th>Object</th><td>Obiekt &lt;12&gt;</td></tr>"),
        std::string("<tr><th>Contractor</th><td>Biuro &amp; syn</td></tr>"),
        std::string("<tr><th>Job number</th><td>GK.1.2026</td></tr>"),
        "<tr><th>Program</th><td>" + version + "</td></tr>"})
    EXPECT_NE(head.find(row), std::string::npos) << row << "\n" << head;
  const RunResult polish =
      run(arguments, {{"SOURCE_DATE_EPOCH", "1700000000"}, {"LC_ALL", "pl_PL.UTF-8"}});
  EXPECT_NE(polish.out.find("<td>PL-2000 strefa 7 (EPSG:2178)</td>"), std::string::npos);

  const std::string known = between(english.out, "<section class=\"report-known\">", "</section>");
  std::size_t at = 0;
  for (const char* nr : {"101", "102", "103"}) {
    at = known.find(std::string("<tr><td>") + nr + "</td>", at);
    ASSERT_NE(at, std::string::npos) << nr << "\n" << known;
  }
  for (const char* nr : {"104", "201", "203", "109"})
    EXPECT_EQ(known.find(std::string("<tr><td>") + nr + "</td>"), std::string::npos) << nr;
  EXPECT_NE(plain(known).find("<td class=\"figure\">5600.000</td><td class=\"figure\">4900.000"),
            std::string::npos);
  // Each with the code its list gives it (the worked list's: osnowa).
  EXPECT_NE(known.find("<th>Code</th>"), std::string::npos) << known;
  const std::string p103 = known.substr(known.find("<tr><td>103</td>"));
  EXPECT_NE(p103.substr(0, p103.find("</tr>")).find("<td>osnowa</td>"), std::string::npos) << p103;
  // Inline rows name no known point: no such section.
  writeFile(folder.path() / "inline.txt", "1 5000 5000 5300 5400 60 55\n");
  EXPECT_EQ(run({"inline.txt"}).out.find("report-known"), std::string::npos);
}

// The head's texts with another form are refused as --crs is with a form that has
// no place for it, before any output.
TEST_F(HtmlOutput, HeadOptionsBelongToTheReport) {
  for (const auto& [option, format] :
       {std::pair{"--title", "list"}, std::pair{"--contractor", "csv"},
        std::pair{"--registration", "geojson"}, std::pair{"--title", "dxf"}}) {
    SCOPED_TRACE(std::string(option) + " " + format);
    const RunResult result = runBatch(folder.path(), {"--format", format, option, "x", "--points",
                                                      "points.txt", "fieldbook.txt"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              std::string("wciecie-batch: ") + option + " is for --format html (try --help)\n");
  }
}

struct ZoneCase {
  const char* tz;
  std::int64_t offset;
};

// Without SOURCE_DATE_EPOCH the date is the run's, in local time with its offset:
// zones of a fixed offset, in the POSIX form a C library reads without a zone
// database, east and west of UTC and at a half hour.
TEST_F(HtmlOutput, DateOfTheRunInLocalTimeWithItsOffset) {
  const ZoneCase zones[] = {{"UTC0", 0}, {"IST-5:30", 19800}, {"EST5", -18000}};
  for (const ZoneCase& zone : zones) {
    SCOPED_TRACE(zone.tz);
    const std::int64_t before = std::time(nullptr);
    // An empty SOURCE_DATE_EPOCH is none, whatever the environment of the tests holds.
    const RunResult result = run(WORKED, {{"SOURCE_DATE_EPOCH", ""}, {"TZ", zone.tz}});
    const std::int64_t after = std::time(nullptr);
    const std::string mark = "<time class=\"report-date\" datetime=\"";
    const std::size_t at = result.out.find(mark);
    ASSERT_NE(at, std::string::npos);
    const std::string element = result.out.substr(at, result.out.find("</time>", at) - at);
    bool matched = false;
    for (std::int64_t t = before; t <= after && !matched; ++t)
      matched = element ==
                mark + batch::isoDateText(t, zone.offset) + "\">" + batch::dateText(t, zone.offset);
    EXPECT_TRUE(matched) << element;
  }
}

// ---- Long names ----

// Point numbers and station names of 20,000 bytes (three to a row within its
// 64 KB): each number stands whole in its section's
// attribute and heading only, each station's name whole once in each section (the
// title of its first cell), and the tables and sketches show their beginnings as a
// message would. Before, every sketch label and table cell held them whole.
TEST_F(HtmlOutput, LongNamesWholeOnceInASectionAndCutElsewhere) {
  const std::string stationA = std::string(20000, 'a') + "-A";
  const std::string stationB = std::string(20000, 'b') + "-B";
  writeFile(folder.path() / "long-points.txt",
            stationA + " 5000 5000\n" + stationB + " 5300 5400\n");
  std::string book;
  std::vector<std::string> numbers;
  for (int i = 1; i <= 20; ++i) {
    numbers.push_back(std::string(20000, 'n') + std::to_string(i));
    book += numbers.back() + " " + stationA + " " + stationB + " 60 55\n";
  }
  writeFile(folder.path() / "long-book.txt", book);
  const RunResult result = run({"--points", "long-points.txt", "long-book.txt"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto count = [&](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = result.out.find(text); at != std::string::npos;
         at = result.out.find(text, at + 1))
      ++n;
    return n;
  };
  for (const std::string& nr : numbers) {
    SCOPED_TRACE(nr.substr(20000));
    EXPECT_EQ(count("data-nr=\"" + nr + "\""), 1u);
    EXPECT_EQ(count("<span class=\"report-nr\">" + nr + "</span>"), 1u);
    EXPECT_EQ(count(nr + "\""), 1u);  // ends nowhere else
  }
  for (const std::string& station : {stationA, stationB}) {
    EXPECT_EQ(count("<td title=\"" + station + "\">"), 20u);
    EXPECT_EQ(count(station), 20u);
  }
  const std::string cut = batch::quotedField(stationA);
  EXPECT_EQ(cut, std::string(batch::QUOTED_FIELD_MAX, 'a') + "...");
  // In each section: the table's cell (the other one holds the title) and the
  // sketch's label.
  EXPECT_GE(count(">" + cut + "<"), 20u * 2);
  EXPECT_LT(result.out.size(), std::size_t{20} * 4 * 20000 + (1 << 20));
}

// ---- A report that breaks off ----

// What ends a report on standard output that broke off, in each language: its
// sections so far stay, whole, and the summary never comes.
struct NoticeCase {
  const char* language;
  const char* notice;
};

const NoticeCase NOTICES[] = {
    {"en",
     "<section class=\"report-incomplete\" style=\"color: #b00;\">\n<h2>Incomplete report</h2>\n"
     "<p>The run ended before its last row: the points after this place and the summary are "
     "missing.</p>\n</section>\n</body>\n</html>\n"},
    {"pl",
     "<section class=\"report-incomplete\" style=\"color: #b00;\">\n<h2>Raport niekompletny</h2>\n"
     "<p>Przebieg zako\u0144czy\u0142 si\u0119 przed ostatnim wierszem: brak punkt\u00f3w po tym "
     "miejscu i podsumowania.</p>\n</section>\n</body>\n</html>\n"},
};

void expectBrokenOff(const std::string& out, const std::string& notice) {
  EXPECT_TRUE(out.starts_with("<!DOCTYPE html>\n"));
  ASSERT_TRUE(out.ends_with(notice))
      << out.substr(out.size() - std::min<std::size_t>(out.size(), 600));
  const std::string before = out.substr(0, out.size() - notice.size());
  EXPECT_TRUE(before.ends_with("</section>\n"));
  EXPECT_NE(before.find("<section class=\"report-point"), std::string::npos);
  EXPECT_EQ(out.find("report-summary"), std::string::npos);
  EXPECT_EQ(out.find("report-incomplete"),
            before.size() + std::string_view("<section class=\"").size());
}

// An input that cannot be read midway (removed after its check, while the first is
// read from a FIFO): exit 1, and the report written so far, whether some megabytes
// or the few rows still held, ends with the notice. With no row before the failure
// nothing was written, and nothing is: a notice alone would be no document.
struct FailingCase {
  const NoticeCase& language;
  int rowsBefore;
};

TEST(HtmlBrokenOff, AnInputFailingMidwayEndsTheReportWithTheNotice) {
  for (const FailingCase& failing : {FailingCase{NOTICES[0], 2000}, FailingCase{NOTICES[1], 2000},
                                     FailingCase{NOTICES[0], 3}, FailingCase{NOTICES[0], 0}}) {
    const NoticeCase& c = failing.language;
    SCOPED_TRACE(std::string(c.language) + ", " + std::to_string(failing.rowsBefore) + " rows");
    WorkFolder work;
    const fs::path fifo = work.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    writeFile(work.path() / "later.txt", batch_test::inlineRows(1, 5000));
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (work.path() / "later.txt").c_str(), IN_CLOSE_NOWRITE), 0);
    child_process::ChildSetup setup;
    setup.input = open("/dev/null", O_RDONLY);
    setup.output = child_process::temporaryFile();
    setup.error = child_process::temporaryFile();
    const pid_t child = batch_test::startBatch(
        work.path(), {"--format", "html", "--lang", c.language, "fifo", "later.txt"}, setup);
    const int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    pollfd ready{watch, POLLIN, 0};
    EXPECT_EQ(poll(&ready, 1, 10000), 1) << "later.txt was not checked";
    close(watch);
    fs::remove(work.path() / "later.txt");
    // 2000 rows are some megabytes of report: several blocks are out before the
    // failure.
    if (failing.rowsBefore > 0) {
      ASSERT_TRUE(batch_test::writeAll(writer, batch_test::inlineRows(failing.rowsBefore)));
    }
    close(writer);
    EXPECT_EQ(child_process::waitForExit(child, 60), 1);
    EXPECT_NE(child_process::fileContent(setup.error).find("later.txt"), std::string::npos);
    const std::string out = child_process::fileContent(setup.output);
    if (failing.rowsBefore == 0)
      EXPECT_EQ(out, "");
    else
      expectBrokenOff(out, c.notice);
    close(setup.input);
    close(setup.output);
    close(setup.error);
  }
}

// Interrupted while the report streams into a pipe: the run ends by the signal, the
// reader's last bytes the notice.
TEST(HtmlBrokenOff, AnInterruptedReportEndsWithTheNotice) {
  WorkFolder work;
  writeFile(work.path() / "book.txt", batch_test::inlineRows(200000));
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    child_process::Pipe output;
    child_process::ChildSetup setup;
    setup.input = open("/dev/null", O_RDONLY);
    setup.output = output.writer;
    setup.error = open("/dev/null", O_WRONLY);
    const pid_t child =
        batch_test::startBatch(work.path(), {"--format", "html", "book.txt"}, setup);
    output.closeWriter();
    std::string out;
    char chunk[65536];
    while (out.size() < (3u << 20)) {
      const ssize_t n = read(output.reader, chunk, sizeof chunk);
      ASSERT_GT(n, 0);
      out.append(chunk, static_cast<std::size_t>(n));
    }
    kill(child, signalNumber);
    out += batch_test::readToEnd(output.reader);
    const child_process::Ending ending = child_process::waitForEnd(child);
    EXPECT_EQ(ending.signal, signalNumber);
    expectBrokenOff(out, NOTICES[0].notice);
    close(setup.input);
    close(setup.error);
  }
}

// Into -o FILE the notice never goes: the file is replaced whole or not at all.
TEST(HtmlBrokenOff, AnInterruptedReportIntoAFileLeavesItAsItWas) {
  WorkFolder work;
  writeFile(work.path() / "book.txt", batch_test::inlineRows(200000));
  writeFile(work.path() / "out.html", "an earlier report\n");
  const int null = open("/dev/null", O_RDWR);
  const pid_t child =
      batch_test::startBatch(work.path(), {"--format", "html", "-o", "out.html", "book.txt"}, null);
  // Well into its rows (the whole run takes seconds; one that ended before the
  // signal would have replaced the file, and fails the test).
  usleep(500000);
  kill(child, SIGTERM);
  const child_process::Ending ending = child_process::waitForEnd(child);
  EXPECT_EQ(ending.signal, SIGTERM);
  EXPECT_EQ(readFile(work.path() / "out.html"), "an earlier report\n");
  for (const std::string& name : work.names())
    EXPECT_TRUE(name == "book.txt" || name == "out.html") << "left behind: " << name;
  close(null);
}

}  // namespace
