#include "app/batch/forms/html_report.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

#include "app/batch/core/quoted_text.h"
#include "app/batch/forms/figures_text.h"
#include "app/batch/forms/html_text.h"
#include "numerics/number_text.h"
#include "sketch/intersection_sketch.h"
#include "sketch/overview_sketch.h"

namespace batch {

namespace {

// The sheet: A4 with its margins, each point's section kept on one page. The
// sketches style themselves (their sheets hold to their own svg), and are sized
// here as their texts were made for (see sketchSizes).
constexpr char STYLE[] =
    "@page { size: A4; margin: 15mm 14mm; }\n"
    "html { font-family: sans-serif; font-size: 9.5pt; color: #000; background: #fff; }\n"
    "body { margin: 0; }\n"
    "h1 { font-size: 15pt; margin: 0 0 2mm; }\n"
    "h2 { font-size: 12pt; margin: 0 0 2mm; }\n"
    "p { margin: 0 0 2mm; }\n"
    "table { border-collapse: collapse; margin: 0 0 3mm; font-size: 8.5pt; }\n"
    "th, td { border: 0.2mm solid #999; padding: 0.4mm 1.4mm; text-align: left; "
    "vertical-align: top; }\n"
    "td.figure { text-align: right; white-space: nowrap; }\n"
    "section { break-inside: avoid; page-break-inside: avoid; margin: 0 0 6mm; }\n"
    ".report-body { display: flex; gap: 6mm; align-items: flex-start; }\n"
    // The overview with the lists of what it does not show beside it.
    ".report-overview-body { display: flex; gap: 5mm; align-items: flex-start; }\n"
    ".report-overview-body > svg { flex: none; }\n"
    ".report-overview-side { flex: 1; font-size: 8.5pt; }\n"
    ".report-overview-side h3 { font-size: 9.5pt; margin: 0 0 1mm; }\n"
    ".report-overview-side ul { margin: 0 0 3mm; padding-left: 4mm; }\n"
    ".status-weak h2, .status-weak .report-status { color: #a50; }\n"
    ".status-failed h2, .status-failed .report-status { color: #b00; }\n";

// The sketches' printed widths: those their texts' sizes were chosen for, so that
// the smallest prints 2 mm high (see sketch/frame.h).
std::string sketchSizes() {
  const std::string sketch = std::to_string(sketch::INTERSECTION_PRINT_MM) + "mm";
  const std::string overview = std::to_string(sketch::OVERVIEW_PRINT_MM) + "mm";
  return ".report-sketch svg { width: " + sketch + "; height: " + sketch +
         "; display: block; }\n.report-overview svg { width: " + overview +
         "; height: " + overview + "; display: block; }\n";
}

// The most rays the overview draws (and failed points' tried places, each with its
// two): a few for each of its points.
constexpr std::size_t OVERVIEW_RAYS_MOST = 4 * OVERVIEW_MOST;

// A station of the overview: by its name when the rows give one (the name's
// beginning with a hash of the whole, so that a long name costs no more than a
// short one), by its coordinates otherwise.
using NameKey = std::pair<std::string, std::size_t>;
using StationKey = std::tuple<NameKey, double, double>;

NameKey nameKey(std::string_view name) {
  return {quotedField(name), std::hash<std::string_view>{}(name)};
}

}  // namespace

// What the overview draws: the first OVERVIEW_MOST stations and points of the run.
struct HtmlReportWriter::State {
  explicit State(const HtmlReport& heading) : report(heading) { report.entries.clear(); }
  HtmlReport report;
  std::vector<sketch::OverviewPoint> stations, points;
  std::vector<std::string> reasons;  // each point's weak or failed reason, for the lists
  std::vector<sketch::OverviewRay> rays;
  std::vector<NameKey> stationNames;  // each station's, empty for an unnamed one
  std::set<StationKey> stationKeys;
  // The computed points drawn: a station of the same name is drawn as one of them.
  std::set<NameKey> newNames;
  bool cut = false;  // a station or point left out
  // The corners of every station and computed point of the run, drawn or not: the
  // overview of a long run covers all of its area.
  double xMin = INFINITY, xMax = -INFINITY, yMin = INFINITY, yMax = -INFINITY;
  void take(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    xMin = std::min(xMin, x), xMax = std::max(xMax, x);
    yMin = std::min(yMin, y), yMax = std::max(yMax, y);
  }
  bool started = false;
};

namespace {

class Document {
 public:
  explicit Document(HtmlReportWriter::State& state) : state_(state), report_(state.report) {}

  void start();
  void entry(const ReportEntry& entry);
  void finish();
  void incompleteNotice();
  // What has been written since the last call, appended to `out` with the program's
  // line ends. Every line end of the document is its own (the inputs' texts are
  // escaped): each becomes the program's.
  void moveTo(std::string& out);

 private:
  std::string word(TextCode code) const { return htmlText(textTemplate(code, report_.language)); }
  // A reason or another text of the catalogue, in the report's language.
  std::string inLanguage(const Text& text) const { return render(text, report_.language); }
  std::string angleUnit() const { return writtenAngleUnit(report_.quality.angles); }
  // A standard deviation of an angle in the unit its input had: cc with grads, arc
  // seconds with degrees.
  std::string deviation(double cc) const;
  std::string deviationUnit() const {
    return report_.quality.angles == AngleUnit::Gon ? "cc" : "\u2033";
  }

  // <section class=...><h2>title</h2>, the title in the report's language.
  void openSection(std::string_view className, TextCode title);
  // The names of input files, "-" standard input.
  void files(TextCode label, const std::vector<std::string>& names);
  void heading();
  void settings();
  // Keeps what the overview draws of `entry`, within OVERVIEW_MOST.
  void remember(const ReportEntry& entry);
  void overview();
  void determinations(const ReportEntry& entry);
  void result(const ReportEntry& entry);
  void sketch(const ReportEntry& entry);
  void summary();

  // A row of a two-column table; the label is HTML already.
  void row(const std::string& label, const std::string& value, bool figure);
  // An SVG document as an element of this one: without its XML declaration.
  void embed(const std::string& svg);

  HtmlReportWriter::State& state_;
  const HtmlReport& report_;
  std::string out_;
};

// A point number or a station's name for a sketch, which escapes markup but takes
// the bytes as they are: its controls and bytes of no UTF-8 character shown as the
// tables show them, and a long one cut as a message cuts it (a number of 64 KB would
// cover the sketch, and make it as large).
std::string visible(std::string_view nr) {
  return quotedField(nr);
}

// The same in a table: cut, and escaped for the document.
std::string cell(std::string_view text) {
  return htmlText(quotedField(text));
}

// A row's place, "input:line", with the input's name cut (the report's heading
// names it whole).
std::string placeCell(std::string_view place) {
  const std::size_t colon = place.rfind(':');
  if (colon == std::string_view::npos) return cell(place);
  return cell(place.substr(0, colon)) + htmlText(place.substr(colon));
}

std::string figureOf(double value, int decimals) {
  return std::string(trimmedText(realToText(value, 0, decimals)));
}

std::string Document::deviation(double cc) const {
  // The inverse of the seconds' conversion (secondsToCc): cc * 81 / 250.
  return figureOf(report_.quality.angles == AngleUnit::Gon ? cc : cc * 81 / 250, 1);
}

std::string statusWord(const ReportEntry& entry) {
  if (entry.failed) return "failed";
  return entry.point.weak.empty() ? "good" : "weak";
}

void Document::row(const std::string& label, const std::string& value, bool figure) {
  out_ += "<tr><th>";
  out_ += label;
  out_ += figure ? "</th><td class=\"figure\">" : "</th><td>";
  out_ += value;
  out_ += "</td></tr>\n";
}

void Document::embed(const std::string& svg) {
  std::string_view text = svg;
  if (text.starts_with("<?xml")) text.remove_prefix(text.find('\n') + 1);
  out_ += text;
}

void Document::openSection(std::string_view className, TextCode title) {
  out_ += "<section class=\"";
  out_ += className;
  out_ += "\">\n<h2>";
  out_ += word(title);
  out_ += "</h2>\n";
}

void Document::files(TextCode label, const std::vector<std::string>& names) {
  out_ += "<p>";
  out_ += word(label);
  out_ += ": ";
  bool first = true;
  for (const std::string& name : names) {
    if (!first) out_ += ", ";
    first = false;
    out_ += "<span class=\"report-input\">";
    out_ += name == "-" ? word(TextCode::StandardInput) : htmlText(name);
    out_ += "</span>";
  }
  out_ += "</p>\n";
}

void Document::heading() {
  out_ += "<header>\n<h1>";
  out_ += word(TextCode::ReportTitle);
  out_ += "</h1>\n";
  files(TextCode::FieldBooks, report_.inputs);
  if (!report_.pointsFiles.empty()) files(TextCode::KnownPoints, report_.pointsFiles);
  out_ += "<p>";
  out_ += word(TextCode::Date);
  out_ += ": <time class=\"report-date\">";
  out_ += htmlText(report_.date);
  out_ += "</time></p>\n</header>\n";
}

void Document::settings() {
  const QualitySettings& quality = report_.quality;
  openSection("report-settings", TextCode::Settings);
  out_ += "<table>\n";
  const TextCode unitName = quality.angles == AngleUnit::Gon      ? TextCode::Grads
                            : quality.angles == AngleUnit::Degree ? TextCode::DecimalDegrees
                                                                  : TextCode::DegreesMinutesSeconds;
  row(word(TextCode::AngleUnit), word(unitName), false);
  row(word(TextCode::AngleDeviation),
      quality.hasSigmaDefault ? deviation(quality.sigmaDefaultCc) + " " + deviationUnit() + ", " +
                                    word(TextCode::WhereARowGivesNone)
                              : word(TextCode::TheRowsOwn),
      false);
  row(word(TextCode::GoodAngleAtP),
      angleText(quality.minAngleGon, quality.angles) + " \u2013 " +
          angleText(200.0 - quality.minAngleGon, quality.angles) + " " + angleUnit(),
      false);
  row(word(TextCode::LargestCheckDifference), figureOf(quality.maxDiffM, 4) + " m", false);
  row(word(TextCode::CoordinateDecimals), std::to_string(report_.decimals), false);
  out_ += "</table>\n</section>\n";
}

void Document::remember(const ReportEntry& entry) {
  HtmlReportWriter::State& kept = state_;
  const auto room = [&] {
    if (kept.stations.size() + kept.points.size() < OVERVIEW_MOST) return true;
    kept.cut = true;
    return false;
  };
  const auto station = [&](const std::string* name, double x, double y) {
    kept.take(x, y);
    NameKey key = name && !name->empty() ? nameKey(*name) : NameKey();
    StationKey station{key, key.first.empty() ? x : 0, key.first.empty() ? y : 0};
    if (kept.stationKeys.count(station) || !room()) return;
    kept.stationKeys.insert(std::move(station));
    sketch::OverviewPoint point;
    point.point = {key.first, x, y};
    point.kind = sketch::OverviewKind::Control;
    kept.stations.push_back(std::move(point));
    kept.stationNames.push_back(std::move(key));
  };
  for (const Determination& d : entry.determinations) {
    station(d.a, d.data.xA, d.data.yA);
    station(d.b, d.data.xB, d.data.yB);
  }
  if (!entry.failed) kept.take(entry.point.xP, entry.point.yP);
  if (!room()) return;
  sketch::OverviewPoint point;
  point.kind = sketch::OverviewKind::New;
  point.point.nr = visible(entry.nr);
  std::string reason;
  // Each station's ray to the point once, within OVERVIEW_RAYS_MOST.
  std::set<std::pair<double, double>> rayFrom;
  const auto ray = [&](double x, double y, sketch::SketchPlace to, sketch::PointStatus status) {
    if (!rayFrom.insert({x, y}).second) return;
    if (kept.rays.size() >= OVERVIEW_RAYS_MOST) {
      kept.cut = true;
      return;
    }
    kept.rays.push_back({{x, y}, to, status});
  };
  if (entry.failed) {
    point.status = sketch::PointStatus::Failed;
    point.hasPosition = false;
    reason = inLanguage(entry.reason);
    // A check that failed: where each base put the point.
    for (const Determination& d : entry.determinations) {
      if (!d.ok || !std::isfinite(d.data.xP) || !std::isfinite(d.data.yP)) continue;
      if (kept.rays.size() + 2 > OVERVIEW_RAYS_MOST) {
        kept.cut = true;
        break;
      }
      const sketch::SketchPlace tried{d.data.xP, d.data.yP};
      kept.take(tried.x, tried.y);
      point.tried.push_back(tried);
      rayFrom.clear();
      ray(d.data.xA, d.data.yA, tried, point.status);
      ray(d.data.xB, d.data.yB, tried, point.status);
    }
  } else {
    kept.newNames.insert(nameKey(entry.nr));
    point.point.x = entry.point.xP;
    point.point.y = entry.point.yP;
    if (!entry.point.weak.empty()) {
      point.status = sketch::PointStatus::Weak;
      reason = inLanguage(entry.point.weak);
    }
    const sketch::SketchPlace at{entry.point.xP, entry.point.yP};
    for (const Determination& d : entry.determinations) {
      ray(d.data.xA, d.data.yA, at, point.status);
      ray(d.data.xB, d.data.yB, at, point.status);
    }
  }
  kept.points.push_back(std::move(point));
  kept.reasons.push_back(std::move(reason));
}

void Document::overview() {
  // Each station once; a computed point that also serves as a station is drawn as
  // new.
  std::vector<sketch::OverviewPoint> points;
  for (std::size_t i = 0; i < state_.stations.size(); ++i) {
    const NameKey& name = state_.stationNames[i];
    if (!name.first.empty() && state_.newNames.count(name)) continue;
    points.push_back(state_.stations[i]);
  }
  points.insert(points.end(), state_.points.begin(), state_.points.end());
  openSection("report-overview", TextCode::Overview);
  std::vector<sketch::PlaneXY> corners;
  if (state_.cut && state_.xMin <= state_.xMax)
    corners = {{state_.xMin, state_.yMin}, {state_.xMax, state_.yMax}};
  const auto raw = [&](TextCode code) { return textTemplate(code, report_.language); };
  const sketch::OverviewWords words{raw(TextCode::LegendKnownPoint), raw(TextCode::LegendNewPoint),
                                    raw(TextCode::LegendWeakPoint),
                                    raw(TextCode::LegendFailedPoint), raw(TextCode::LegendRay)};
  const sketch::OverviewDrawing drawing =
      sketch::renderOverview(points, state_.rays, corners, words);
  out_ += "<div class=\"report-overview-body\">\n";
  embed(drawing.svg);
  // Beside the drawing: the failed points with their reasons, the weak ones with
  // theirs, and the points whose numbers found no room in it.
  std::string side;
  for (const sketch::PointStatus status :
       {sketch::PointStatus::Failed, sketch::PointStatus::Weak}) {
    std::string items;
    for (std::size_t i = 0; i < state_.points.size(); ++i) {
      if (state_.points[i].status != status) continue;
      const std::string nr = htmlText(state_.points[i].point.nr);
      items += "<li data-nr=\"" + nr + "\">" + nr + ": " + htmlText(state_.reasons[i]) + "</li>\n";
    }
    if (items.empty()) continue;
    const bool failed = status == sketch::PointStatus::Failed;
    side += "<h3>" + word(failed ? TextCode::OverviewFailedRows : TextCode::OverviewWeakPoints) +
            "</h3>\n<ul class=\"" + (failed ? "report-overview-failed" : "report-overview-weak") +
            "\">\n" + items + "</ul>\n";
  }
  if (!drawing.unlabelled.empty()) {
    side += "<h3>" + word(TextCode::OverviewUnlabelled) +
            "</h3>\n<p class=\"report-overview-unlabelled\">";
    for (std::size_t i = 0; i < drawing.unlabelled.size(); ++i) {
      if (i > 0) side += ", ";
      side += htmlText(drawing.unlabelled[i]);
    }
    side += "</p>\n";
  }
  if (!side.empty()) out_ += "<div class=\"report-overview-side\">\n" + side + "</div>\n";
  out_ += "</div>\n";
  if (state_.cut) {
    out_ += "<p class=\"report-overview-cut\">";
    out_ += htmlText(inLanguage(Text(TextCode::OverviewShowsFirst, std::to_string(OVERVIEW_MOST))));
    out_ += "</p>\n";
  }
  out_ += "</section>\n";
}

void Document::determinations(const ReportEntry& entry) {
  const std::string unit = " [" + angleUnit() + "]";
  const std::string sigmaUnit = " [" + deviationUnit() + "]";
  out_ +=
      "<table class=\"report-determinations\">\n<tr><th>#</th><th>A</th><th>X<sub>A</sub>"
      "</th><th>Y<sub>A</sub></th><th>B</th><th>X<sub>B</sub></th><th>Y<sub>B</sub></th>"
      "<th>\u03b1" +
      unit + "</th><th>\u03b2" + unit + "</th><th>m<sub>\u03b1</sub>" + sigmaUnit +
      "</th><th>m<sub>\u03b2</sub>" + sigmaUnit + "</th><th>\u03b3" + unit +
      "</th><th>X<sub>P</sub></th><th>Y<sub>P</sub></th><th>" + word(TextCode::Row) +
      "</th></tr>\n";
  int number = 0;
  const auto figure = [&](const std::string& text) {
    out_ += "<td class=\"figure\">";
    out_ += text;
    out_ += "</td>";
  };
  const AngleUnit angles = report_.quality.angles;
  // A station's name cut in the table carries the whole as its cell's title, the
  // first time in the section.
  std::set<std::string_view> titled;
  const auto station = [&](const std::string* name) {
    const std::string_view whole = name ? std::string_view(*name) : std::string_view();
    if (whole.size() > QUOTED_FIELD_MAX && titled.insert(whole).second) {
      out_ += "<td title=\"";
      out_ += htmlText(whole);
      out_ += "\">";
    } else {
      out_ += "<td>";
    }
    out_ += cell(whole);
    out_ += "</td>";
  };
  for (const Determination& d : entry.determinations) {
    out_ += "<tr><td>" + std::to_string(++number) + "</td>";
    station(d.a);
    figure(coordinateText(d.data.xA, report_.decimals));
    figure(coordinateText(d.data.yA, report_.decimals));
    station(d.b);
    figure(coordinateText(d.data.xB, report_.decimals));
    figure(coordinateText(d.data.yB, report_.decimals));
    figure(angleText(d.data.alpha, angles));
    figure(angleText(d.data.beta, angles));
    figure(d.hasAccuracy ? deviation(d.sigmaAlphaCc) : "");
    figure(d.hasAccuracy ? deviation(d.sigmaBetaCc) : "");
    figure(angleText(d.gammaGon, angles));
    figure(coordinateText(d.data.xP, report_.decimals));
    figure(coordinateText(d.data.yP, report_.decimals));
    // The row it was read from, for the surveyor to find a blunder in the field book.
    out_ += "<td class=\"report-row\">";
    const std::size_t index = static_cast<std::size_t>(number - 1);
    if (index < entry.rows.size()) out_ += placeCell(entry.rows[index]);
    out_ += "</td></tr>\n";
  }
  out_ += "</table>\n";
}

void Document::result(const ReportEntry& entry) {
  OutputStyle style;
  style.decimals = report_.decimals;
  style.angles = report_.quality.angles;
  // A figure that came out infinite or not a number is said to be so in words.
  const auto field = [&](std::string_view column) {
    std::string text;
    if (pointField(text, style, tableColumn(columnName(column, style.angles), style.angles),
                   entry.nr, entry.point) == FieldKind::Unformed)
      return word(TextCode::NotFormed);
    return text;
  };
  out_ += "<table class=\"report-result\">\n";
  const std::string unit = " [" + angleUnit() + "]";
  const std::string ellipse = word(TextCode::ErrorEllipse);
  row("X", field("x"), true);
  row("Y", field("y"), true);
  row(word(TextCode::AngleAtP) + " \u03b3" + unit, field("gamma_gon"), true);
  row(word(TextCode::CheckDifference) + " [mm]", field("diff_mm"), true);
  row("m<sub>X</sub> [mm]", field("mx_mm"), true);
  row("m<sub>Y</sub> [mm]", field("my_mm"), true);
  row("m<sub>P</sub> [mm]", field("mp_mm"), true);
  row(ellipse + " a [mm]", field("a_mm"), true);
  row(ellipse + " b [mm]", field("b_mm"), true);
  row(ellipse + " \u03b8" + unit, field("theta_gon"), true);
  out_ += "</table>\n";
}

void Document::sketch(const ReportEntry& entry) {
  sketch::IntersectionInput input;
  input.nr = visible(entry.nr);
  for (const Determination& d : entry.determinations) {
    sketch::SketchDetermination drawn;
    drawn.a = {d.a ? visible(*d.a) : "A", d.data.xA, d.data.yA};
    drawn.b = {d.b ? visible(*d.b) : "B", d.data.xB, d.data.yB};
    drawn.alphaGon = d.data.alpha;
    drawn.betaGon = d.data.beta;
    drawn.gammaGon = d.gammaGon;
    // In the unit of the report's tables: a sketch in grads beside a table in
    // degrees would mislead.
    const AngleUnit angles = report_.quality.angles;
    drawn.alphaText = angleText(d.data.alpha, angles) + " " + angleUnit();
    drawn.betaText = angleText(d.data.beta, angles) + " " + angleUnit();
    drawn.gammaText = angleText(d.gammaGon, angles) + " " + angleUnit();
    drawn.ok = true;
    drawn.xP = d.data.xP;
    drawn.yP = d.data.yP;
    input.determinations.push_back(drawn);
  }
  const PointResult& point = entry.point;
  if (!point.weak.empty()) {
    input.status = sketch::PointStatus::Weak;
    input.reason = inLanguage(point.weak);
  }
  input.hasPosition = true;
  input.xP = point.xP;
  input.yP = point.yP;
  if (point.hasAccuracy) {
    input.hasEllipse = true;
    input.ellipse = {point.accuracy.aMm, point.accuracy.bMm, point.accuracy.thetaGon};
    input.ellipseWord = textTemplate(TextCode::Ellipse, report_.language);
  }
  // The one svg of the point's section: the page shows it (see entry).
  out_ += "<div class=\"report-sketch\">\n";
  embed(sketch::renderIntersection(input));
  out_ += "</div>\n";
}

// The browser page finds a point's sketch by this markup: it takes the first
// `section[data-nr="NR"]` of the report and shows the first `svg` inside it
// (showSketch in web/page.js). So each entry, a point or a failed row, is one
// section, the only kind of section with a data-nr; the attribute holds the entry's
// number, escaped so that it reads back as the number; and a computed point's
// section holds one svg, its sketch, and no other. Renaming the element or the
// attribute, or putting another svg before the sketch, leaves the page without its
// sketches (tests/batch/html_report_test.cpp holds the report to it). A number with
// several entries (a failed row ahead of its point's, the number again later)
// gives the page the first of them.
void Document::entry(const ReportEntry& entry) {
  remember(entry);
  const std::string status = statusWord(entry);
  out_ += "<section class=\"report-point status-" + status + "\" data-nr=\"";
  out_ += htmlText(entry.nr);
  out_ += "\">\n<h2>";
  if (entry.nr.empty()) {
    out_ += word(TextCode::RowWithoutNumber);
  } else {
    out_ += word(TextCode::Point);
    out_ += " <span class=\"report-nr\">";
    out_ += htmlText(entry.nr);
    out_ += "</span>";
  }
  out_ += "</h2>\n<p class=\"report-status\">";
  out_ += word(TextCode::Status);
  out_ += ": ";
  if (entry.failed) {
    out_ += word(TextCode::Failed);
    out_ += ": ";
    out_ += htmlText(inLanguage(entry.reason));
  } else if (entry.point.weak.empty()) {
    out_ += word(TextCode::Good);
  } else {
    out_ += htmlText(inLanguage(entry.point.weak));
  }
  out_ += "</p>\n<p class=\"report-place\">";
  const bool failedRow = entry.failed && entry.determinations.empty();
  out_ += word(failedRow ? TextCode::Row : TextCode::FirstRow);
  out_ += ": ";
  out_ += cell(entry.input);
  out_ += ':';
  out_ += std::to_string(entry.line);
  out_ += "</p>\n";
  // A point whose check failed shows what was measured, and no figure of its own.
  if (entry.failed && !entry.determinations.empty()) determinations(entry);
  if (!entry.failed) {
    determinations(entry);
    out_ += "<div class=\"report-body\">\n";
    result(entry);
    sketch(entry);
    out_ += "</div>\n";
  }
  out_ += "</section>\n";
}

void Document::summary() {
  const ReportCounts& counts = report_.counts;
  openSection("report-summary", TextCode::SummaryTitle);
  out_ += "<p>";
  out_ += htmlText(
      inLanguage(Text(TextCode::Summary, std::to_string(counts.rows), std::to_string(counts.points),
                      std::to_string(counts.weak), std::to_string(counts.failed))));
  out_ += "</p>\n</section>\n";
}

void Document::start() {
  out_ += "<!DOCTYPE html>\n<html lang=\"";
  out_ += report_.language == Language::Polish ? "pl" : "en";
  out_ += "\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  out_ += word(TextCode::ReportTitle);
  out_ += "</title>\n<style>\n";
  out_ += STYLE;
  out_ += sketchSizes();
  out_ += "</style>\n</head>\n<body>\n";
  heading();
  settings();
}

// The overview comes after the sections: it is drawn from what they leave behind.
void Document::finish() {
  overview();
  summary();
  out_ += "</body>\n</html>\n";
}

// Not in the style sheet: a report that ends well must not carry its rule.
void Document::incompleteNotice() {
  out_ += "<section class=\"report-incomplete\" style=\"color: #b00;\">\n<h2>";
  out_ += word(TextCode::ReportIncomplete);
  out_ += "</h2>\n<p>";
  out_ += word(TextCode::ReportBrokeOff);
  out_ += "</p>\n</section>\n</body>\n</html>\n";
}

void Document::moveTo(std::string& out) {
  for (const char c : out_) {
    if (c == '\n')
      out += LINE_END;
    else
      out += c;
  }
  out_.clear();
}

}  // namespace

HtmlReportWriter::HtmlReportWriter(const HtmlReport& heading)
    : state_(std::make_unique<State>(heading)) {}

HtmlReportWriter::~HtmlReportWriter() = default;

void HtmlReportWriter::start(std::string& out) {
  if (state_->started) return;
  state_->started = true;
  Document document(*state_);
  document.start();
  document.moveTo(out);
}

void HtmlReportWriter::entry(std::string& out, const ReportEntry& entry) {
  start(out);
  Document document(*state_);
  document.entry(entry);
  document.moveTo(out);
}

void HtmlReportWriter::finish(std::string& out, const ReportCounts& counts) {
  start(out);
  state_->report.counts = counts;
  Document document(*state_);
  document.finish();
  document.moveTo(out);
}

std::string HtmlReportWriter::incompleteNotice() const {
  Document document(*state_);
  document.incompleteNotice();
  std::string out;
  document.moveTo(out);
  return out;
}

void appendHtmlReport(std::string& out, const HtmlReport& report) {
  HtmlReportWriter writer(report);
  writer.start(out);
  for (const ReportEntry& entry : report.entries) writer.entry(out, entry);
  writer.finish(out, report.counts);
}

}  // namespace batch
