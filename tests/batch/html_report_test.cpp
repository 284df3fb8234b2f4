// The HTML report in-process: escaping of the inputs' texts, the date from
// SOURCE_DATE_EPOCH, the document of a run with good, weak and failed points in
// both languages, its figures checked against the CSV's digits, and the markup the
// browser page finds each point's sketch by, read as a tree.
#include "app/batch/forms/html_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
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
  std::int64_t nowOffset;
  const char* text;
};

// SOURCE_DATE_EPOCH, when valid, wins over the clock and over the local offset alike:
// its moment is written at +00:00, so the bytes do not depend on the time zone.
TEST(ReportDate, SourceDateEpochWhenValidElseNowAtItsOffset) {
  const DateCase cases[] = {
      {"unset: now, at its offset", nullptr, 1700000000, 3600, "2023-11-14 23:13:20 +01:00"},
      {"set: it at +00:00, not now nor the offset", "1700000000", 0, 3600,
       "2023-11-14 22:13:20 +00:00"},
      {"the epoch itself", "0", 1700000000, 7200, "1970-01-01 00:00:00 +00:00"},
      {"a leap day", "951782400", 0, 0, "2000-02-29 00:00:00 +00:00"},
      {"a century that is no leap year", "4107542400", 0, 0, "2100-03-01 00:00:00 +00:00"},
      {"the last second of a year", "94694399", 0, 0, "1972-12-31 23:59:59 +00:00"},
      {"leading zeros", "00086400", 0, 0, "1970-01-02 00:00:00 +00:00"},
      {"the latest second", "253402300799", 0, 0, "9999-12-31 23:59:59 +00:00"},
      {"beyond it: now", "253402300800", 86400, 0, "1970-01-02 00:00:00 +00:00"},
      {"far beyond any integer: now", "99999999999999999999999999", 0, 0,
       "1970-01-01 00:00:00 +00:00"},
      {"empty: now", "", 0, 0, "1970-01-01 00:00:00 +00:00"},
      {"negative: now", "-1", 0, 0, "1970-01-01 00:00:00 +00:00"},
      {"a blank: now", " 5", 0, 0, "1970-01-01 00:00:00 +00:00"},
      {"a fraction: now", "5.5", 0, 0, "1970-01-01 00:00:00 +00:00"},
      {"a trailing letter: now", "86400x", 0, 0, "1970-01-01 00:00:00 +00:00"},
      // The local wall time and the offset name the same moment.
      {"summer in Warsaw", nullptr, 1688212800, 7200, "2023-07-01 14:00:00 +02:00"},
      {"west of UTC, the day before", nullptr, 1700000000, -8 * 3600, "2023-11-14 14:13:20 -08:00"},
      {"east of UTC, the next day and year", nullptr, 1704063600, 14 * 3600,
       "2024-01-01 13:00:00 +14:00"},
      {"half an hour", nullptr, 1700000000, 19800, "2023-11-15 03:43:20 +05:30"},
      {"three quarters", nullptr, 1700000000, 20700, "2023-11-15 03:58:20 +05:45"},
      {"west of UTC and a half", nullptr, 1700000000, -9000, "2023-11-14 19:43:20 -02:30"},
      // An old local mean time of 19 min 32 s: to the minute, the time with it.
      {"an offset with seconds, to its minute", nullptr, 1700000000, 1172,
       "2023-11-14 22:33:20 +00:20"},
      {"before 1970 in local time", nullptr, 0, -5 * 3600, "1969-12-31 19:00:00 -05:00"},
      {"an offset beyond a day is none", nullptr, 1700000000, 86401, "2023-11-14 22:13:20 +00:00"},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ReportMoment moment = reportMoment(c.sourceDateEpoch, c.now, c.nowOffset);
    EXPECT_EQ(dateText(moment.seconds, moment.offsetSeconds), c.text);
  }
  // The machine's form of the same moment, for the element's datetime.
  EXPECT_EQ(isoDateText(1700000000, 19800), "2023-11-15T03:43:20+05:30");
  EXPECT_EQ(isoDateText(1700000000, -8 * 3600), "2023-11-14T14:13:20-08:00");
}

// An HTML document as a browser's parser builds its tree, for the markup the report
// writes: elements with their attributes (character references resolved), the void
// elements, the raw text of style, and the self-closing elements of svg. Where a
// browser would quietly repair the markup (an end tag that is not the open
// element's, a self-closing HTML element that stays open, a bare `<` or `&`, an
// element left open), the reader fails instead: the tree it gives is the one the
// page sees.
struct Element {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<std::unique_ptr<Element>> children;
  Element* parent = nullptr;

  const std::string* attribute(std::string_view wanted) const {
    for (const auto& [key, value] : attributes)
      if (key == wanted) return &value;
    return nullptr;
  }
};

// Every element below `element` (itself not counted) named `name`, in document order.
void descendants(const Element& element, std::string_view name,
                 std::vector<const Element*>& found) {
  for (const auto& child : element.children) {
    if (child->name == name) found.push_back(child.get());
    descendants(*child, name, found);
  }
}

std::vector<const Element*> descendants(const Element& element, std::string_view name) {
  std::vector<const Element*> found;
  descendants(element, name, found);
  return found;
}

bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

bool isSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
}

void appendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// `text` with its character references resolved; false for a `&` that starts none
// the report writes (a browser would keep it as it is, and mean something else).
bool resolveReferences(std::string_view text, std::string& out) {
  static const std::pair<std::string_view, char> NAMED[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const std::size_t end = text.find(';', i);
    if (end == std::string_view::npos) return false;
    const std::string_view name = text.substr(i + 1, end - i - 1);
    bool known = false;
    for (const auto& [entity, c] : NAMED)
      if (name == entity) out += c, known = true;
    if (!known && name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string digits(name.substr(hex ? 2 : 1));
      if (digits.empty()) return false;
      std::size_t used = 0;
      const unsigned long code = std::stoul(digits, &used, hex ? 16 : 10);
      if (used != digits.size() || code == 0 || code > 0x10FFFF) return false;
      appendUtf8(out, static_cast<std::uint32_t>(code));
      known = true;
    }
    if (!known) return false;
    i = end;
  }
  return true;
}

bool isVoidHtmlElement(std::string_view name) {
  for (std::string_view v : {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
                             "meta", "source", "track", "wbr"})
    if (name == v) return true;
  return false;
}

// Reads `html` into `root`'s children; false with the reason in `problem`.
bool readHtml(std::string_view html, Element& root, std::string& problem) {
  Element* open = &root;
  std::size_t svgDepth = 0;  // open svg elements: their children may close themselves
  std::size_t at = 0;
  std::string scratch;
  const auto fail = [&](const std::string& why) {
    problem = why + " at byte " + std::to_string(at);
    return false;
  };
  while (at < html.size()) {
    if (html[at] != '<') {
      const std::size_t end = std::min(html.find('<', at), html.size());
      if (!resolveReferences(html.substr(at, end - at), scratch)) return fail("a bare &");
      at = end;
      continue;
    }
    if (html.substr(at).starts_with("<!--")) {
      const std::size_t end = html.find("-->", at);
      if (end == std::string_view::npos) return fail("an open comment");
      at = end + 3;
      continue;
    }
    if (html.substr(at).starts_with("<!")) {
      const std::size_t end = html.find('>', at);
      if (end == std::string_view::npos) return fail("an open declaration");
      at = end + 1;
      continue;
    }
    if (html.substr(at).starts_with("</")) {
      const std::size_t end = html.find('>', at);
      if (end == std::string_view::npos) return fail("an open end tag");
      const std::string_view name = html.substr(at + 2, end - at - 2);
      if (open == &root || name != open->name)
        return fail("</" + std::string(name) + "> where " + open->name + " is open");
      if (name == "svg") --svgDepth;
      open = open->parent;
      at = end + 1;
      continue;
    }
    std::size_t p = at + 1;
    while (p < html.size() && isNameCharacter(html[p])) ++p;
    if (p == at + 1) return fail("a bare <");
    auto element = std::make_unique<Element>();
    element->name = std::string(html.substr(at + 1, p - at - 1));
    bool closed = false;
    for (;;) {
      while (p < html.size() && isSpace(html[p])) ++p;
      if (p >= html.size()) return fail("an open start tag");
      if (html[p] == '>') {
        ++p;
        break;
      }
      if (html.substr(p).starts_with("/>")) {
        p += 2;
        closed = true;
        break;
      }
      const std::size_t nameStart = p;
      while (p < html.size() && !isSpace(html[p]) && html[p] != '=' && html[p] != '>' &&
             html[p] != '/')
        ++p;
      std::string key(html.substr(nameStart, p - nameStart));
      std::string value;
      if (p < html.size() && html[p] == '=') {
        ++p;
        std::string_view raw;
        if (p < html.size() && (html[p] == '"' || html[p] == '\'')) {
          const std::size_t end = html.find(html[p], p + 1);
          if (end == std::string_view::npos) return fail("an open attribute value");
          raw = html.substr(p + 1, end - p - 1);
          p = end + 1;
        } else {
          const std::size_t valueStart = p;
          while (p < html.size() && !isSpace(html[p]) && html[p] != '>') ++p;
          raw = html.substr(valueStart, p - valueStart);
        }
        if (!resolveReferences(raw, value)) return fail("a bare & in an attribute");
      }
      element->attributes.emplace_back(std::move(key), std::move(value));
    }
    const bool isSvg = element->name == "svg";
    if (closed && svgDepth == 0 && !isSvg && !isVoidHtmlElement(element->name))
      return fail("<" + element->name + "/>, which a browser leaves open");
    const bool leaf = closed || (svgDepth == 0 && isVoidHtmlElement(element->name));
    const bool rawText = !leaf && (element->name == "style" || element->name == "script");
    element->parent = open;
    Element* added = open->children.emplace_back(std::move(element)).get();
    at = p;
    if (rawText) {
      const std::size_t end = html.find("</" + added->name + ">", at);
      if (end == std::string_view::npos) return fail("an open " + added->name);
      at = end + added->name.size() + 3;
    } else if (!leaf) {
      open = added;
      if (isSvg) ++svgDepth;
    }
  }
  if (open != &root) {
    at = html.size();
    return fail("<" + open->name + "> left open");
  }
  return true;
}

struct MarkupCase {
  const char* what;
  const char* html;
  bool read;
};

// The reader's strictness is what makes the page's contract below testable: markup
// a browser would read another way must not pass.
TEST(HtmlTree, ReadsAsABrowserOrFails) {
  const MarkupCase cases[] = {
      {"nested elements, a void one and svg's self-closing ones",
       "<!DOCTYPE html><section data-nr=\"a&quot;&lt;&amp;&#39;\"><meta charset=utf-8>"
       "<svg><circle r=\"1\"/><g><text>1 &gt; 0</text></g></svg></section>",
       true},
      {"a style's raw text", "<style>a > b { x: 1 }</style>", true},
      {"an end tag of another element", "<section><div></section></div>", false},
      {"an element left open", "<section><div></div>", false},
      {"a self-closing HTML element", "<section/><svg></svg>", false},
      {"a bare ampersand in an attribute", "<section data-nr=\"a&b\"></section>", false},
      {"an unknown reference", "<p>&nbsp;</p>", false},
      {"a bare less-than", "<p>1 < 2</p>", false},
  };
  for (const MarkupCase& c : cases) {
    SCOPED_TRACE(c.what);
    Element root;
    std::string problem;
    EXPECT_EQ(readHtml(c.html, root, problem), c.read) << problem;
  }
  Element root;
  std::string problem;
  ASSERT_TRUE(readHtml(cases[0].html, root, problem)) << problem;
  const std::vector<const Element*> sections = descendants(root, "section");
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(*sections[0]->attribute("data-nr"), "a\"<&'");
  EXPECT_EQ(descendants(*sections[0], "text").size(), 1u);
}

// The report's markup with each figure's fraction box taken out, its mark and
// decimals left in place: the figures as a reader sees them.
std::string plain(std::string_view html) {
  constexpr std::string_view OPEN = "<span class=\"fraction\">", CLOSE = "</span>";
  std::string out;
  for (std::size_t at = 0;;) {
    const std::size_t open = html.find(OPEN, at);
    if (open == std::string_view::npos) {
      out += html.substr(at);
      return out;
    }
    const std::size_t close = html.find(CLOSE, open);
    out += html.substr(at, open - at);
    out += html.substr(open + OPEN.size(), close - open - OPEN.size());
    at = close + CLOSE.size();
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
    report.date = "2023-11-14 22:13:20 +00:00";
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

  // The document, its figures' fraction boxes taken out (see plain).
  std::string document() {
    std::string out;
    appendHtmlReport(out, report);
    return plain(out);
  }

  std::string markup() {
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

// The page shows a point's sketch by `section[data-nr="NR"]` and the first `svg`
// inside it (web/page.js, showSketch). For every point of the report: one section
// whose data-nr reads back as the number, whatever the number holds, holding the
// point's own sketch and no other svg; a failed row's section holds none, which the
// page reports as a point not computed.
TEST_F(HtmlReportTest, EachPointsSectionHoldsItsSketchForThePage) {
  const std::string hostile = "q\"t'<b>&amp;";
  addPoint(hostile, {{5000, 5000, 5300, 5400, 60, 55}});
  report.counts = {5, 3, 1, 1};
  const std::string html = document();
  Element root;
  std::string problem;
  ASSERT_TRUE(readHtml(html, root, problem)) << problem;

  std::size_t numbered = 0;
  for (const Element* section : descendants(root, "section"))
    if (section->attribute("data-nr")) ++numbered;
  EXPECT_EQ(numbered, report.entries.size()) << "only the points' sections have a data-nr";

  for (const ReportEntry& entry : report.entries) {
    SCOPED_TRACE(entry.nr);
    std::vector<const Element*> sections;
    for (const Element* section : descendants(root, "section")) {
      const std::string* nr = section->attribute("data-nr");
      if (nr && *nr == entry.nr) sections.push_back(section);
    }
    ASSERT_EQ(sections.size(), 1u);
    const std::vector<const Element*> svgs = descendants(*sections[0], "svg");
    if (entry.failed) {
      EXPECT_TRUE(svgs.empty());
      continue;
    }
    ASSERT_EQ(svgs.size(), 1u);
    // The point's own sketch: its new point is marked with the point's number.
    std::size_t marks = 0;
    for (const Element* circle : descendants(*svgs[0], "circle")) {
      const std::string* nr = circle->attribute("data-nr");
      const std::string* kind = circle->attribute("class");
      if (nr && *nr == entry.nr && kind && kind->find("point-p") != std::string::npos) ++marks;
    }
    EXPECT_EQ(marks, 1u);
  }
}

// Known points' names reach the report as stations of the determinations: in the
// table, the overview and the sketch. A name made of markup must stay text in each,
// or the strict reader (a browser repairing it its own way) fails.
TEST_F(HtmlReportTest, StationNamesAreTextInEveryPart) {
  const std::string stationA = "A<b>&\"1", stationB = "B</td>&amp;'";
  addPoint("301", {{5000, 5000, 5300, 5400, 60, 55}});
  Determination& d = report.entries.back().determinations[0];
  d.a = &stationA;
  d.b = &stationB;
  report.counts = {5, 3, 1, 1};
  const std::string html = document();
  Element root;
  std::string problem;
  ASSERT_TRUE(readHtml(html, root, problem)) << problem;
  const std::string_view text = section(html, "301");
  EXPECT_NE(text.find("<td>A&lt;b&gt;&amp;&quot;1</td>"), std::string_view::npos);
  EXPECT_NE(text.find("<td>B&lt;/td&gt;&amp;amp;&apos;</td>"), std::string_view::npos);
}

// A figure that came out infinite or not a number (the accuracy of stations near
// the double range) is said in words, never written as +Inf or Nan.
TEST_F(HtmlReportTest, FiguresThatCouldNotBeFormedAreSaidSo) {
  addPoint("1e300", {{1e300, 1e300, 1.000001e300, 1.0000001e300, 50, 50}});
  const PointAccuracy& accuracy = report.entries.back().point.accuracy;
  ASSERT_FALSE(std::isfinite(accuracy.mxMm));
  ASSERT_FALSE(std::isfinite(accuracy.thetaGon));
  for (const Language language : {Language::English, Language::Polish}) {
    report.language = language;
    const std::string html = document();
    const std::string_view text = section(html, "1e300");
    ASSERT_FALSE(text.empty());
    const std::string unformed = std::string("<td class=\"figure\">") +
                                 textTemplate(TextCode::NotFormed, language) + "</td>";
    // mx, my, mp, a, b and theta.
    std::size_t said = 0;
    for (std::size_t at = text.find(unformed); at != std::string_view::npos;
         at = text.find(unformed, at + 1))
      ++said;
    EXPECT_EQ(said, 6u);
    // The number text's words for them ("znane" holds a lower-case "nan").
    for (const char* unreadable : {"Inf", "Nan"})
      EXPECT_EQ(html.find(unreadable), std::string::npos) << unreadable;
    // The coordinates themselves are finite, and shown.
    EXPECT_NE(text.find(language == Language::Polish ? ">1,0E+0300</td>" : ">1.0E+0300</td>"),
              std::string_view::npos);
  }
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
        "s\u0142aby: k\u0105t przy P 13,7844 gon", "nieudany: nieznany punkt: 109",
        "wiersze wczytane: 4, punkty obliczone: 2, s\u0142abe: 1, nieudane: 1",
        "standardowe wej\u015bcie", "Szkic przegl\u0105dowy", "R\u00f3\u017cnica kontrolna",
        "elipsa x "})
    EXPECT_NE(html.find(polish), std::string::npos) << polish;
  for (const char* english :
       {"Settings", "Summary", "weak:", "unknown point", "Point <", "ellipse x "})
    EXPECT_EQ(html.find(english), std::string::npos) << english;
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

// ---- The head, the figures in the language's own way, the known points ----

// The part of the document between `from` and the next `to` after it.
std::string between(const std::string& html, const std::string& from, const std::string& to) {
  const std::size_t start = html.find(from);
  if (start == std::string::npos) return {};
  return html.substr(start, html.find(to, start) - start);
}

struct CrsCase {
  const char* crs;
  const char* english;
  const char* polish;
};

// The head says what the job is, who did it, the system by name, the program and
// the moment; each text from the command line escaped; a row left out when its
// option is.
TEST_F(HtmlReportTest, HeadNamesTheJobItsSystemProgramAndMoment) {
  const CrsCase systems[] = {
      {"EPSG:2176", "PL-2000 zone 5 (EPSG:2176)", "PL-2000 strefa 5 (EPSG:2176)"},
      {"EPSG:2177", "PL-2000 zone 6 (EPSG:2177)", "PL-2000 strefa 6 (EPSG:2177)"},
      {"EPSG:2178", "PL-2000 zone 7 (EPSG:2178)", "PL-2000 strefa 7 (EPSG:2178)"},
      {"EPSG:2179", "PL-2000 zone 8 (EPSG:2179)", "PL-2000 strefa 8 (EPSG:2179)"},
      {"EPSG:002178", "PL-2000 zone 7 (EPSG:2178)", "PL-2000 strefa 7 (EPSG:2178)"},
      {"EPSG:2180", "PL-1992 (EPSG:2180)", "PL-1992 (EPSG:2180)"},
      {"EPSG:2175", "EPSG:2175", "EPSG:2175"},
      {"EPSG:2181", "EPSG:2181", "EPSG:2181"},
      {"EPSG:004326", "EPSG:4326", "EPSG:4326"},
      {"EPSG:999999", "EPSG:999999", "EPSG:999999"},
  };
  for (const CrsCase& c : systems) {
    SCOPED_TRACE(c.crs);
    report.crs = c.crs;
    for (const Language language : {Language::English, Language::Polish}) {
      report.language = language;
      const std::string head = between(document(), "<header>", "</header>");
      const std::string name = language == Language::Polish ? c.polish : c.english;
      EXPECT_NE(
          head.find(std::string("<tr><th>") + textTemplate(TextCode::CoordinateSystem, language) +
                    "</th><td>" + name + "</td></tr>"),
          std::string::npos)
          << head;
    }
  }

  report.language = Language::English;
  report.title = "Dzia\u0142ka <12/3>";
  report.contractor = "Biuro & \"syn\"";
  report.job = "GK.6640.1.2026";
  report.program = "wciecie-batch 9.8.7";
  report.date = "2023-11-15 03:43:20 +05:30";
  report.isoDate = "2023-11-15T03:43:20+05:30";
  std::string html = document();
  std::string head = between(html, "<header>", "</header>");
  for (const char* row : {
           "<tr><th>Object</th><td>Dzia\u0142ka &lt;12/3&gt;</td></tr>",
           "<tr><th>Job number</th><td>GK.6640.1.2026</td></tr>",
           "<tr><th>Contractor</th><td>Biuro &amp; &quot;syn&quot;</td></tr>",
           "<tr><th>Program</th><td>wciecie-batch 9.8.7</td></tr>",
           "<tr><th>Date</th><td><time class=\"report-date\" "
           "datetime=\"2023-11-15T03:43:20+05:30\">"
           "2023-11-15 03:43:20 +05:30</time></td></tr>",
       })
    EXPECT_NE(head.find(row), std::string::npos) << row;
  // A browser names the printed file by the document's title.
  EXPECT_NE(html.find("<title>Forward intersections \u2013 Dzia\u0142ka &lt;12/3&gt;</title>"),
            std::string::npos);
  report.language = Language::Polish;
  head = between(document(), "<header>", "</header>");
  for (const char* row : {"<tr><th>Obiekt</th>", "<tr><th>Wykonawca</th>",
                          "<tr><th>Numer zg\u0142oszenia pracy</th>", "<tr><th>Data</th>"})
    EXPECT_NE(head.find(row), std::string::npos) << row;

  // Without the options their rows are left out, not shown empty.
  report.language = Language::English;
  report.title = report.contractor = report.job = report.crs = "";
  html = document();
  head = between(html, "<header>", "</header>");
  for (const char* label : {"Object", "Job number", "Contractor", "Coordinate system"})
    EXPECT_EQ(head.find(std::string("<th>") + label + "</th>"), std::string::npos) << label;
  EXPECT_NE(html.find("<title>Forward intersections</title>"), std::string::npos);
}

// Each figure's cell: its whole part, then the fraction box holding the mark of the
// report's language and the decimals (empty for a whole number); or words, for a
// figure that could not be formed. The figures of the settings and of a reason are
// the language's too, while text from the inputs in a reason (a point number with a
// point) stays as it was.
TEST_F(HtmlReportTest, FiguresWrittenAsTheLanguageWritesThem) {
  ReportEntry& failed = report.entries.emplace_back();
  failed.nr = "208";
  failed.input = "book";
  failed.line = 9;
  failed.failed = true;
  failed.reason = Text(TextCode::CheckBeyond, "221.5", "50.0");
  ReportEntry unknown = report.entries[2];
  unknown.nr = "209";
  unknown.reason = Text(TextCode::UnknownPoint, "1.5");
  report.entries.push_back(std::move(unknown));
  for (const Language language : {Language::English, Language::Polish}) {
    SCOPED_TRACE(language == Language::Polish ? "pl" : "en");
    report.language = language;
    const char mark = language == Language::Polish ? ',' : '.';
    const char other = language == Language::Polish ? '.' : ',';
    const std::string html = markup();
    constexpr std::string_view CELL = "<td class=\"figure\">";
    constexpr std::string_view OPEN = "<span class=\"fraction\">";
    int figures = 0;
    for (std::size_t at = html.find(CELL); at != std::string::npos; at = html.find(CELL, at + 1)) {
      const std::size_t start = at + CELL.size();
      const std::string text = html.substr(start, html.find("</td>", start) - start);
      if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-'))
        continue;
      ++figures;
      const std::size_t open = text.find(OPEN);
      ASSERT_NE(open, std::string::npos) << text;
      const std::string whole = text.substr(0, open);
      const std::string fraction =
          text.substr(open + OPEN.size(), text.size() - open - OPEN.size() - 7);
      EXPECT_TRUE(text.ends_with("</span>")) << text;
      EXPECT_EQ(whole.find_first_of(".,<"), std::string::npos) << text;
      EXPECT_TRUE(fraction.empty() || fraction[0] == mark) << text;
      EXPECT_EQ(fraction.find(other), std::string::npos) << text;
    }
    EXPECT_GE(figures, 40);
    const std::string text = plain(html);
    const std::string settings = between(text, "report-settings", "</section>");
    const std::string good = language == Language::Polish ? "30,0000 \u2013 170,0000 gon"
                                                          : "30.0000 \u2013 170.0000 gon";
    EXPECT_NE(settings.find(good), std::string::npos) << settings;
    EXPECT_NE(settings.find(language == Language::Polish ? "0,0500 m" : "0.0500 m"),
              std::string::npos);
    EXPECT_NE(
        section(text, "205").find(language == Language::Polish ? "P 13,7844 gon" : "P 13.7844 gon"),
        std::string_view::npos);
    EXPECT_NE(section(text, "208").find(language == Language::Polish ? "221,5 mm" : "221.5 mm"),
              std::string_view::npos);
    EXPECT_NE(section(text, "208").find(language == Language::Polish ? "50,0 mm" : "50.0 mm"),
              std::string_view::npos);
    EXPECT_NE(section(text, "209").find(": 1.5<"), std::string_view::npos);
    // The sketches' own figures too: an angle's label and the ellipse's axes.
    const std::size_t svg = html.find("<svg");
    ASSERT_NE(svg, std::string::npos);
    const std::string sketch = html.substr(svg, html.find("</svg>", svg) - svg);
    const std::string angle = std::string("46") + mark + "5841 gon";
    EXPECT_NE(sketch.find(angle), std::string::npos) << angle;
    const std::size_t axes = sketch.find("(a = ");
    ASSERT_NE(axes, std::string::npos);
    std::string line = sketch.substr(axes, sketch.find('<', axes) - axes);
    line.erase(line.find(" mm, b = "), 9);  // the comma between the axes is no mark
    EXPECT_NE(line.find(mark), std::string::npos) << line;
    EXPECT_EQ(line.find(other), std::string::npos) << line;
  }
}

// The result's one column holds figures of 1 to 9 decimals: its fraction boxes are
// all as wide as its longest fraction, so that the marks line up.
TEST_F(HtmlReportTest, ResultColumnFractionsAsWideAsItsLongest) {
  for (const auto& [decimals, width] :
       {std::pair{0, "5ch"}, std::pair{3, "5ch"}, std::pair{4, "5ch"}, std::pair{9, "10ch"}}) {
    SCOPED_TRACE(decimals);
    report.decimals = decimals;
    const std::string html = markup();
    const std::string table = between(html, "<table class=\"report-result\"", "</table>");
    EXPECT_TRUE(table.starts_with(
        std::string("<table class=\"report-result\" style=\"--fraction: ") + width + "\">"))
        << table.substr(0, 80);
  }
}

struct KnownOrderCase {
  const char* what;
  std::vector<std::string> given;
  std::vector<std::string> listed;
};

// The known points the rows used, in a section after the points' and before the
// overview, in the order of their numbers; the code's column only when one has a
// code.
TEST_F(HtmlReportTest, KnownPointsUsedListedByNumber) {
  const KnownOrderCase orders[] = {
      {"whole numbers by value", {"102", "9", "10", "0101"}, {"9", "10", "0101", "102"}},
      {"the same value: in byte order", {"7", "007", "07"}, {"007", "07", "7"}},
      {"whole numbers first, the others in byte order",
       {"b2", "9", "101a", "A", "10"},
       {"9", "10", "101a", "A", "b2"}},
  };
  for (const KnownOrderCase& c : orders) {
    SCOPED_TRACE(c.what);
    report.knownPoints.clear();
    for (std::size_t i = 0; i < c.given.size(); ++i)
      report.knownPoints.push_back({c.given[i], 5000.0 + static_cast<double>(i), 4000.5, ""});
    const std::string html = document();
    const std::string known = between(html, "<section class=\"report-known\">", "</section>");
    ASSERT_FALSE(known.empty());
    std::size_t at = 0;
    for (const std::string& nr : c.listed) {
      const std::size_t row = known.find("<tr><td>" + nr + "</td>", at);
      EXPECT_NE(row, std::string::npos) << nr;
      at = row == std::string::npos ? at : row;
    }
    EXPECT_EQ(known.find("<th>Code</th>"), std::string::npos);
  }
  // After every point's section, before the overview.
  report.knownPoints = {{"A<1>", 5300, 5400.25, ""}, {"101", 5000, 5000, "osnowa & <b>"}};
  const std::string html = document();
  const std::size_t known = html.find("<section class=\"report-known\">");
  EXPECT_GT(known, html.rfind("<section class=\"report-point"));
  EXPECT_LT(known, html.find("<section class=\"report-overview\">"));
  const std::string table = between(html, "<section class=\"report-known\">", "</section>");
  EXPECT_NE(table.find("<th>Point</th><th>X</th><th>Y</th><th>Code</th>"), std::string::npos);
  EXPECT_NE(table.find("<tr><td>101</td><td class=\"figure\">5000.000</td><td "
                       "class=\"figure\">5000.000</td><td>osnowa &amp; &lt;b&gt;</td></tr>"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("<tr><td>A&lt;1&gt;</td><td class=\"figure\">5300.000</td><td "
                       "class=\"figure\">5400.250</td><td></td></tr>"),
            std::string::npos)
      << table;
  // None used: no section.
  report.knownPoints.clear();
  EXPECT_EQ(document().find("report-known"), std::string::npos);
}

// ---- The overview ----

// The overview draws what has a place and lists beside the drawing what has none:
// the failed row with its reason, the weak point with its reason, each once, in the
// report's language; a point whose check failed is drawn where each of its bases put
// it, with the rays to those places, and listed with its reason.
TEST_F(HtmlReportTest, OverviewListsFailedAndWeakPointsBesideTheDrawing) {
  addPoint("209", {{5300, 5400, 5000, 5000, 46.5841, 101.0569},
                   {5600, 4900, 5300, 5400, 106.5412, 28.7866}});
  ReportEntry& check = report.entries.back();
  check.failed = true;
  check.reason = Text(TextCode::CheckBeyond, "221.5", "50");
  const struct {
    Language language;
    const char *failed, *weak, *failedItem, *weakItem, *checkItem;
  } cases[] = {
      {Language::English, "<h3>Failed</h3>", "<h3>Weak</h3>",
       "<li data-nr=\"&lt;x&amp;y&gt;\">&lt;x&amp;y&gt;: unknown point: 109</li>",
       "<li data-nr=\"205\">205: weak: angle at P 13.7844 gon</li>",
       "<li data-nr=\"209\">209: check difference 221.5 mm beyond 50 mm</li>"},
      {Language::Polish, "<h3>Nieudane</h3>", "<h3>S\u0142abe</h3>",
       "<li data-nr=\"&lt;x&amp;y&gt;\">&lt;x&amp;y&gt;: nieznany punkt: 109</li>",
       "<li data-nr=\"205\">205: s\u0142aby: k\u0105t przy P 13,7844 gon</li>",
       "<li data-nr=\"209\">209: "},
  };
  for (const auto& c : cases) {
    report.language = c.language;
    const std::string html = document();
    const std::size_t start = html.find("<section class=\"report-overview\">");
    ASSERT_NE(start, std::string::npos);
    const std::string overview = html.substr(start, html.find("</section>", start) - start);
    const std::size_t svgEnd = overview.find("</svg>");
    ASSERT_NE(svgEnd, std::string::npos);
    const std::string drawing = overview.substr(0, svgEnd), beside = overview.substr(svgEnd);
    for (const char* item : {c.failed, c.weak, c.failedItem, c.weakItem, c.checkItem}) {
      const std::size_t at = beside.find(item);
      EXPECT_NE(at, std::string::npos) << item;
      EXPECT_EQ(beside.find(item, at + 1), std::string::npos) << item;
    }
    // Failed before weak; no reason inside the drawing.
    EXPECT_LT(beside.find(c.failed), beside.find(c.weak));
    for (const char* reason : {"109", "13.7844", "221.5"})
      EXPECT_EQ(drawing.find(reason), std::string::npos) << reason;
    // 209: a cross at each determination's own P, and a ray to it from each station.
    std::size_t crosses = 0;
    for (std::size_t at = drawing.find("<path class=\"point tried failed\" data-nr=\"209\"");
         at != std::string::npos;
         at = drawing.find("<path class=\"point tried failed\" data-nr=\"209\"", at + 1))
      ++crosses;
    EXPECT_EQ(crosses, 2u);
    std::size_t failedRays = 0;
    for (std::size_t at = drawing.find("<line class=\"ray failed\""); at != std::string::npos;
         at = drawing.find("<line class=\"ray failed\"", at + 1))
      ++failedRays;
    EXPECT_EQ(failedRays, 4u);
    EXPECT_NE(drawing.find("<line class=\"ray weak\""), std::string::npos);
    // The weak point drawn as such; the failed row nowhere in the drawing.
    EXPECT_NE(drawing.find("<circle class=\"point new weak\" data-nr=\"205\""), std::string::npos);
    EXPECT_EQ(drawing.find("&lt;x&amp;y&gt;"), std::string::npos);
  }
}

// ---- The overview of a long run ----

// The report is written as it goes, so the overview comes after the sections, and it
// keeps what it draws within OVERVIEW_MOST points and stations: the fixture's three
// stations and three entries, and copies of 205 (no new station) to fill it exactly,
// or one more. The one more keeps its section, is left out of the overview, and the
// overview says it shows only the first ones.
struct OverviewCase {
  const char* name;
  std::size_t copies;
  bool cut;
};

class HtmlReportOverview : public HtmlReportTest,
                           public ::testing::WithParamInterface<OverviewCase> {};

TEST_P(HtmlReportOverview, DrawsTheFirstPointsWithinItsBound) {
  const OverviewCase& c = GetParam();
  const ReportEntry copied = report.entries[1];
  for (std::size_t i = 1; i <= c.copies; ++i) {
    ReportEntry& entry = report.entries.emplace_back(copied);
    entry.nr = "copy-" + std::to_string(i);
  }
  const std::string html = document();
  const std::size_t overviewAt = html.find("<section class=\"report-overview\">");
  ASSERT_NE(overviewAt, std::string::npos);
  const std::size_t end = html.find("</section>", overviewAt);
  const std::string overview = html.substr(overviewAt, end - overviewAt);
  // After every section, before the summary.
  EXPECT_GT(overviewAt, html.rfind("<section class=\"report-point"));
  EXPECT_LT(end, html.find("<section class=\"report-summary\">"));

  const auto drawn = [&](const std::string& nr) {
    return overview.find("data-nr=\"" + nr + "\"") != std::string::npos;
  };
  const std::string last = "copy-" + std::to_string(c.copies);
  EXPECT_TRUE(drawn("201"));
  EXPECT_TRUE(drawn("&lt;x&amp;y&gt;"));                            // the failed row, listed
  EXPECT_TRUE(drawn("copy-" + std::to_string(OVERVIEW_MOST - 6)));  // the last that fits
  EXPECT_EQ(drawn(last), !c.cut);
  EXPECT_FALSE(section(html, last).empty());
  const std::string words = "<p class=\"report-overview-cut\">The overview shows only the first " +
                            std::to_string(OVERVIEW_MOST) +
                            " points and stations; every point has its section above.</p>";
  EXPECT_EQ(overview.find(words) != std::string::npos, c.cut);
  // Every point and station drawn has its mark (a triangle or a dot, not the
  // legend's symbols); the failed row, without a position, none.
  std::size_t marks = 0;
  for (std::size_t at = overview.find(" class=\"point "); at != std::string::npos;
       at = overview.find(" class=\"point ", at + 1))
    ++marks;
  EXPECT_EQ(marks, OVERVIEW_MOST - 1);

  // The frame covers the whole run: the last point moved 20 km away widens it (a
  // smaller scale) whether it is drawn or not.
  const auto scale = [](const std::string& document) {
    const std::string mark = "<g class=\"overview\" data-scale=\"";
    const std::size_t at = document.find(mark);
    return at == std::string::npos
               ? std::string()
               : document.substr(at + mark.size(),
                                 document.find('"', at + mark.size()) - at - mark.size());
  };
  // Where the copies crowd, a point whose number found no room is named beside the
  // drawing instead: every point drawn has its number in one place or the other.
  const std::size_t svgEnd = overview.find("</svg>");
  ASSERT_NE(svgEnd, std::string::npos);
  const std::string drawing = overview.substr(0, svgEnd), beside = overview.substr(svgEnd);
  const std::string listMark = "<p class=\"report-overview-unlabelled\">";
  const std::size_t listAt = beside.find(listMark);
  ASSERT_NE(listAt, std::string::npos);
  std::string unlabelled = beside.substr(listAt + listMark.size());
  unlabelled = ", " + unlabelled.substr(0, unlabelled.find("</p>")) + ",";
  std::size_t named = 0, listed = 0;
  for (std::size_t i = 1; i <= std::min(c.copies, OVERVIEW_MOST - 6); ++i) {
    const std::string nr = "copy-" + std::to_string(i);
    const bool labelled = drawing.find(">" + nr + "</text>") != std::string::npos;
    const bool inList = unlabelled.find(", " + nr + ",") != std::string::npos;
    EXPECT_NE(labelled, inList) << nr;
    named += labelled;
    listed += inList;
  }
  EXPECT_GT(named, 0u);
  EXPECT_GT(listed, 0u);

  report.entries.back().point.xP += 20000;
  const std::string wider = document();
  ASSERT_FALSE(scale(html).empty());
  EXPECT_LT(std::stod(scale(wider)), std::stod(scale(html)));
}

INSTANTIATE_TEST_SUITE_P(Bound, HtmlReportOverview,
                         ::testing::Values(OverviewCase{"Full", OVERVIEW_MOST - 6, false},
                                           OverviewCase{"OneMore", OVERVIEW_MOST - 5, true},
                                           OverviewCase{"ManyMore", 3 * OVERVIEW_MOST, true}),
                         [](const ::testing::TestParamInfo<OverviewCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
