// The HTML report in-process: escaping of the inputs' texts, the date from
// SOURCE_DATE_EPOCH, and the document of a run with good, weak and failed points in
// both languages, its figures checked against the CSV's digits.
#include "app/batch/forms/html_report.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/batch/forms/html_text.h"
#include "app/batch/forms/report_date.h"
#include "app/batch/forms/table_form.h"
#include "numerics/extended_arithmetic.h"

namespace {

using namespace batch;

struct EscapeCase {
  const char* what;
  std::string text;
  std::string html;
};

TEST(HtmlText, InputTextsCannotBecomeMarkup) {
  const EscapeCase cases[] = {
      {"markup", "<b>&amp;</b>", "&lt;b&gt;&amp;amp;&lt;/b&gt;"},
      {"both quotes, for attributes", "a\"b'c", "a&quot;b&apos;c"},
      {"UTF-8 kept as it is", "\u0141\u00f3d\u017a-\u03b1", "\u0141\u00f3d\u017a-\u03b1"},
      {"line ends and controls visible, never the document's own", std::string("a\r\nb\tc\x1b", 7),
       "a\\x0D\\x0Ab\\x09c\\x1B"},
      {"a byte of no character", "x\xff<", "x\\xFF&lt;"},
      {"a NUL", std::string("a\0b", 3), "a\\x00b"},
      {"empty", "", ""},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(htmlText(c.text), c.html);
  }
}

struct DateCase {
  const char* what;
  const char* sourceDateEpoch;
  std::int64_t now;
  const char* text;
};

TEST(ReportDate, SourceDateEpochWhenValidElseNowInUtc) {
  const DateCase cases[] = {
      {"unset: now", nullptr, 1700000000, "2023-11-14 22:13:20 UTC"},
      {"set: it, not now", "1700000000", 0, "2023-11-14 22:13:20 UTC"},
      {"the epoch itself", "0", 1700000000, "1970-01-01 00:00:00 UTC"},
      {"a leap day", "951782400", 0, "2000-02-29 00:00:00 UTC"},
      {"a century that is no leap year", "4107542400", 0, "2100-03-01 00:00:00 UTC"},
      {"the last second of a year", "94694399", 0, "1972-12-31 23:59:59 UTC"},
      {"leading zeros", "00086400", 0, "1970-01-02 00:00:00 UTC"},
      {"the latest second", "253402300799", 0, "9999-12-31 23:59:59 UTC"},
      {"beyond it: now", "253402300800", 86400, "1970-01-02 00:00:00 UTC"},
      {"far beyond any integer: now", "99999999999999999999999999", 0, "1970-01-01 00:00:00 UTC"},
      {"empty: now", "", 0, "1970-01-01 00:00:00 UTC"},
      {"negative: now", "-1", 0, "1970-01-01 00:00:00 UTC"},
      {"a blank: now", " 5", 0, "1970-01-01 00:00:00 UTC"},
      {"a fraction: now", "5.5", 0, "1970-01-01 00:00:00 UTC"},
      {"a trailing letter: now", "86400x", 0, "1970-01-01 00:00:00 UTC"},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(reportDate(c.sourceDateEpoch, c.now), c.text);
  }
}

// A run of the worked example's kind: 201 from two bases, 205 weak (a narrow angle at
// P), a failed row whose number is markup, and a file name full of it.
class HtmlReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initNumericEnvironment();
    quality.hasSigmaDefault = false;
    report.inputs = {"book <1> & \"2\".txt", "-"};
    report.pointsFiles = {"points.txt"};
    report.date = "2023-11-14 22:13:20 UTC";
    report.quality = quality;
    addPoint("201", {{5300, 5400, 5000, 5000, 46.5841, 101.0569},
                     {5600, 4900, 5300, 5400, 106.5012, 28.7866}});
    addPoint("205", {{5600, 4900, 5000, 5000, 79.9865, 106.2291}});
    ReportEntry& failed = report.entries.emplace_back();
    failed.nr = "<x&y>";
    failed.input = "book <1> & \"2\".txt";
    failed.line = 8;
    failed.failed = true;
    failed.reason = Text(TextCode::UnknownPoint, "109");
    report.counts = {4, 2, 1, 1};
  }

  struct Row {
    double xA, yA, xB, yB, alpha, beta;
  };

  void addPoint(const std::string& nr, const std::vector<Row>& rows) {
    ReportEntry& entry = report.entries.emplace_back();
    entry.nr = nr;
    std::vector<const Determination*> group;
    entry.determinations.reserve(rows.size());
    for (const Row& row : rows) {
      RowInput input;
      input.xA = row.xA, input.yA = row.yA, input.xB = row.xB, input.yB = row.yB;
      input.alpha = row.alpha, input.beta = row.beta;
      input.hasSigma = true, input.sigmaAlpha = 10, input.sigmaBeta = 10;
      Determination& d = entry.determinations.emplace_back();
      computeDetermination(input, quality, d);
      ASSERT_TRUE(d.ok) << render(d.failure, Language::English);
      group.push_back(&d);
    }
    combineDeterminations(group, quality, entry.point);
  }

  std::string document() {
    std::string out;
    appendHtmlReport(out, report);
    return out;
  }

  // The text of the section of point `nr` (as written, escaped).
  static std::string_view section(std::string_view html, std::string_view nrHtml) {
    const std::string start = "data-nr=\"" + std::string(nrHtml) + "\">";
    const std::size_t from = html.find(start);
    if (from == std::string_view::npos) return {};
    return html.substr(from, html.find("</section>", from) - from);
  }

  QualitySettings quality;
  HtmlReport report;
};

TEST_F(HtmlReportTest, EveryFigureHasTheCsvDigits) {
  const std::string html = document();
  OutputStyle csv;
  csv.format = Format::Csv;
  for (const ReportEntry& entry : report.entries) {
    if (entry.failed) continue;
    SCOPED_TRACE(entry.nr);
    const std::string_view text = section(html, entry.nr);
    ASSERT_FALSE(text.empty());
    std::string line;
    appendTablePoint(line, csv, entry.nr, entry.point);
    // Every figure of the CSV line but the number and the status, in a cell.
    std::size_t start = line.find(',') + 1;
    int figures = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos;
         start = comma + 1) {
      const std::string field = line.substr(start, comma - start);
      if (field.empty()) continue;
      ++figures;
      EXPECT_NE(text.find("<td class=\"figure\">" + field + "</td>"), std::string_view::npos)
          << field;
    }
    EXPECT_GE(figures, 9);
    // Each determination's stations, angles and P, as entered and computed.
    for (const Determination& d : entry.determinations)
      for (const std::string& figure :
           {coordinateText(d.data.xA, 3), coordinateText(d.data.yB, 3),
            angleText(d.data.alpha, AngleUnit::Gon), angleText(d.data.beta, AngleUnit::Gon),
            coordinateText(d.data.xP, 3), coordinateText(d.data.yP, 3)})
        EXPECT_NE(text.find("<td class=\"figure\">" + figure + "</td>"), std::string_view::npos)
            << figure;
  }
  // 201's two determinations each have their row, from their own bases (102 and 103
  // as A).
  const std::string_view twice = section(html, "201");
  EXPECT_NE(twice.find("<tr><td>2</td><td></td><td class=\"figure\">5600.000</td>"),
            std::string_view::npos);
  EXPECT_NE(twice.find("<tr><td>1</td><td></td><td class=\"figure\">5300.000</td>"),
            std::string_view::npos);
  EXPECT_EQ(twice.find("<tr><td>3</td>"), std::string_view::npos);
}

TEST_F(HtmlReportTest, StatusesSketchesAndSummary) {
  const std::string html = document();
  EXPECT_NE(html.find("class=\"report-point status-good\" data-nr=\"201\""), std::string::npos);
  EXPECT_NE(html.find("class=\"report-point status-weak\" data-nr=\"205\""), std::string::npos);
  const std::string_view weak = section(html, "205");
  EXPECT_NE(weak.find("weak: angle at P 13.7844 gon"), std::string_view::npos);
  const std::string_view failed = section(html, "&lt;x&amp;y&gt;");
  ASSERT_FALSE(failed.empty());
  EXPECT_NE(failed.find("failed: unknown point: 109"), std::string_view::npos);
  EXPECT_NE(failed.find("Row: book &lt;1&gt; &amp; &quot;2&quot;.txt:8<"), std::string_view::npos);
  // A failed row has no position, so no figures and no sketch of its own.
  EXPECT_EQ(failed.find("<svg"), std::string_view::npos);
  EXPECT_EQ(failed.find("figure"), std::string_view::npos);
  for (const char* nr : {"201", "205"}) {
    const std::string_view text = section(html, nr);
    EXPECT_NE(text.find("<svg"), std::string_view::npos) << nr;
    EXPECT_EQ(text.find("<?xml"), std::string_view::npos) << nr;
  }
  // The overview and the two sketches; no XML declaration inside the document.
  std::size_t svgs = 0;
  for (std::size_t at = html.find("<svg"); at != std::string::npos; at = html.find("<svg", at + 1))
    ++svgs;
  EXPECT_EQ(svgs, 3u);
  EXPECT_EQ(html.find("<?xml"), std::string::npos);
  EXPECT_NE(html.find("4 rows read, 2 points computed, 1 weak, 1 failed"), std::string::npos);
  // The page rules that keep a section whole on A4.
  EXPECT_NE(html.find("@page { size: A4;"), std::string::npos);
  EXPECT_NE(html.find("section { break-inside: avoid; page-break-inside: avoid;"),
            std::string::npos);
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
  EXPECT_TRUE(html.ends_with(std::string("</html>") + std::string(LINE_END)));
}

TEST_F(HtmlReportTest, InputTextsEscapedEverywhere) {
  const std::string html = document();
  EXPECT_NE(html.find("book &lt;1&gt; &amp; &quot;2&quot;.txt"), std::string::npos);
  EXPECT_EQ(html.find("<1>"), std::string::npos);
  EXPECT_EQ(html.find("<x&y>"), std::string::npos);
  // The number is escaped in the overview's list of failures too.
  std::size_t escaped = 0;
  for (std::size_t at = html.find("&lt;x&amp;y&gt;"); at != std::string::npos;
       at = html.find("&lt;x&amp;y&gt;", at + 1))
    ++escaped;
  EXPECT_GE(escaped, 3u);  // the section's attribute and heading, the overview
  EXPECT_NE(html.find("standard input"), std::string::npos);
}

TEST_F(HtmlReportTest, PolishWordsAndReasons) {
  report.language = Language::Polish;
  const std::string html = document();
  EXPECT_NE(html.find("<html lang=\"pl\">"), std::string::npos);
  for (const char* polish :
       {"Ustawienia", "Punkt <span class=\"report-nr\">201", "Stan: dobry",
        "s\u0142aby: k\u0105t przy P 13.7844 gon", "nieudany: nieznany punkt: 109",
        "wiersze wczytane: 4, punkty obliczone: 2, s\u0142abe: 1, nieudane: 1",
        "standardowe wej\u015bcie", "Szkic przegl\u0105dowy", "R\u00f3\u017cnica kontrolna",
        "elipsa x "})
    EXPECT_NE(html.find(polish), std::string::npos) << polish;
  for (const char* english :
       {"Settings", "Summary", "weak:", "unknown point", "Point <", "ellipse x "})
    EXPECT_EQ(html.find(english), std::string::npos) << english;
  // The figures stay those of the program's number text: decimal points.
  EXPECT_NE(html.find(coordinateText(report.entries[0].point.xP, 3)), std::string::npos);
}

TEST_F(HtmlReportTest, SettingsInTheUnitOfTheAngles) {
  report.quality.angles = AngleUnit::Degree;
  report.quality.hasSigmaDefault = true;
  report.quality.sigmaDefaultCc = secondsToCc(3);
  report.quality.minAngleGon = 20;
  report.quality.maxDiffM = 0.02;
  const std::string html = document();
  // 20 gon are 18 degrees; 3 arc seconds come back as 3.0.
  EXPECT_NE(html.find("18.0000 \u2013 162.0000 deg"), std::string::npos);
  EXPECT_NE(html.find("3.0 \u2033, where a row gives none"), std::string::npos);
  EXPECT_NE(html.find("0.0200 m"), std::string::npos);
  EXPECT_NE(html.find("decimal degrees"), std::string::npos);
  // The rows' angles in degrees too: 201's alpha of 46.5841 gon.
  EXPECT_NE(html.find(angleText(46.5841, AngleUnit::Degree)), std::string::npos);
  EXPECT_EQ(angleText(46.5841, AngleUnit::Degree), "41.9257");
  // The sketch labels its arcs in the tables' unit, not in grads.
  EXPECT_NE(html.find("\u03b1 = 41.9257 deg</text>"), std::string::npos);
  EXPECT_EQ(html.find("\u03b1 = 46.5841"), std::string::npos);
}

}  // namespace
