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
    // A figure's column aligns on its decimal mark: each figure's fraction (the mark
    // and its decimals, or nothing for a whole number) is a box of the table's
    // --fraction width at least, left-aligned, and digits are all as wide; so a
    // column whose figures have different decimals (the result's) still lines up.
    "td.figure { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }\n"
    ".fraction { display: inline-block; min-width: var(--fraction, 0); text-align: left; }\n"
    ".report-head th, .report-legend th { font-weight: normal; }\n"
    ".report-legend th { white-space: nowrap; }\n"
    ".report-head td { font-weight: bold; }\n"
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
  explicit State(const HtmlReport& heading) : report(heading) {
    report.entries.clear();
    report.knownPoints.clear();
  }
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
  // The known points the rows used (see knownPoint).
  std::vector<ReportKnownPoint> known;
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
  // A reason or another text of the catalogue, in the report's language, the
  // program's figures in it too.
  std::string inLanguage(const Text& text) const;
  // A figure's digits (the program's, with a decimal point) as the report's language
  // writes them: a decimal comma in Polish.
  std::string number(std::string digits) const;
  char decimalMark() const { return report_.language == Language::Polish ? ',' : '.'; }
  // A table's cell holding a figure's digits, split at the decimal mark for the
  // column to align on it; or the report's words (HTML) for a figure not formed.
  void figureCell(const std::string& digits);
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
  // A row of the head: a label and a text from the command line.
  void headRow(TextCode label, const std::string& text);
  std::string crsName() const;
  void settings();
  void legend();
  void knownPoints();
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

std::string Document::number(std::string digits) const {
  if (report_.language == Language::Polish) std::replace(digits.begin(), digits.end(), '.', ',');
  return digits;
}

// The figures a reason holds are the program's own (a weak point's angle, a check
// difference and its bound): written as the language writes figures. Every other
// argument is text from the inputs (a field, a point number) and stays as it was.
Text withFiguresIn(Text text, Language language) {
  if (language != Language::Polish) return text;
  const bool figures = text.code == TextCode::WeakAngle || text.code == TextCode::CheckBeyond;
  const auto comma = [](std::string& digits) {
    std::replace(digits.begin(), digits.end(), '.', ',');
  };
  if (figures) comma(text.value);
  for (Text& argument : text.args) {
    if (figures && argument.code == TextCode::Verbatim)
      comma(argument.value);
    else
      argument = withFiguresIn(std::move(argument), language);
  }
  return text;
}

std::string Document::inLanguage(const Text& text) const {
  return render(withFiguresIn(text, report_.language), report_.language);
}

void Document::figureCell(const std::string& digits) {
  out_ += "<td class=\"figure\">";
  const bool figure = !digits.empty() && (digits[0] == '-' || digits[0] == '+' ||
                                          (digits[0] >= '0' && digits[0] <= '9'));
  if (!figure) {
    out_ += digits;  // the report's words for a figure not formed, markup already
  } else {
    const std::size_t mark = digits.find('.');
    const std::string local = number(digits);
    out_ += local.substr(0, mark);
    out_ += "<span class=\"fraction\">";
    if (mark != std::string::npos) out_ += local.substr(mark);
    out_ += "</span>";
  }
  out_ += "</td>";
}

std::string statusWord(const ReportEntry& entry) {
  if (entry.failed) return "failed";
  return entry.point.weak.empty() ? "good" : "weak";
}

void Document::row(const std::string& label, const std::string& value, bool figure) {
  out_ += "<tr><th>";
  out_ += label;
  out_ += "</th>";
  if (figure) {
    figureCell(value);
  } else {
    out_ += "<td>";
    out_ += value;
    out_ += "</td>";
  }
  out_ += "</tr>\n";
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
  std::string list;
  bool first = true;
  for (const std::string& name : names) {
    if (!first) list += ", ";
    first = false;
    list += "<span class=\"report-input\">";
    list += name == "-" ? word(TextCode::StandardInput) : htmlText(name);
    list += "</span>";
  }
  row(word(label), list, false);
}

void Document::headRow(TextCode label, const std::string& text) {
  if (text.empty()) return;
  row(word(label), htmlText(text), false);
}

// The system by its name where it has a known one: the Polish plane systems a
// records office works in. Any other code stays as "EPSG:NNNN", its zeros before
// the first digit dropped.
std::string Document::crsName() const {
  const std::string_view crs = report_.crs;
  constexpr std::string_view PREFIX = "EPSG:";
  std::string_view digits = crs.substr(std::min(crs.size(), PREFIX.size()));
  if (!crs.starts_with(PREFIX) || digits.empty() || digits.size() > 6 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos)
    return htmlText(crs);
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  const std::string code(digits);
  const std::string epsg = std::string(PREFIX) + code;
  const int number = std::stoi(code);
  // PL-2000 zones 5 to 8 (central meridians 15, 18, 21 and 24 degrees east).
  if (number >= 2176 && number <= 2179)
    return htmlText(
        inLanguage(Text(TextCode::Pl2000ZoneNamed, std::to_string(number - 2171), verbatim(epsg))));
  if (number == 2180) return "PL-1992 (" + epsg + ")";
  return epsg;
}

// The head: what the report is, of what and by whom, where its figures lie, what
// it was made from and with, and when.
void Document::heading() {
  out_ += "<header>\n<h1>";
  out_ += word(TextCode::ReportTitle);
  out_ += "</h1>\n<table class=\"report-head\">\n";
  headRow(TextCode::JobTitle, report_.title);
  headRow(TextCode::JobNumber, report_.job);
  headRow(TextCode::Contractor, report_.contractor);
  if (!report_.crs.empty()) row(word(TextCode::CoordinateSystem), crsName(), false);
  files(TextCode::FieldBooks, report_.inputs);
  if (!report_.pointsFiles.empty()) files(TextCode::KnownPoints, report_.pointsFiles);
  headRow(TextCode::Program, report_.program);
  std::string date = "<time class=\"report-date\"";
  if (!report_.isoDate.empty()) date += " datetime=\"" + htmlText(report_.isoDate) + "\"";
  date += ">" + htmlText(report_.date) + "</time>";
  row(word(TextCode::Date), date, false);
  out_ += "</table>\n</header>\n";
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
      quality.hasSigmaDefault ? number(deviation(quality.sigmaDefaultCc)) + " " + deviationUnit() +
                                    ", " + word(TextCode::WhereARowGivesNone)
                              : word(TextCode::TheRowsOwn),
      false);
  row(word(TextCode::GoodAngleAtP),
      number(angleText(quality.minAngleGon, quality.angles)) + " \u2013 " +
          number(angleText(200.0 - quality.minAngleGon, quality.angles)) + " " + angleUnit(),
      false);
  row(word(TextCode::LargestCheckDifference), number(figureOf(quality.maxDiffM, 4)) + " m", false);
  row(word(TextCode::CoordinateDecimals), std::to_string(report_.decimals), false);
  out_ += "</table>\n</section>\n";
}

// What each symbol of the tables stands for, once for the whole report.
void Document::legend() {
  openSection("report-legend", TextCode::Legend);
  out_ += "<table>\n";
  const std::pair<const char*, TextCode> symbols[] = {
      {"A, B; X<sub>A</sub>, Y<sub>A</sub>, X<sub>B</sub>, Y<sub>B</sub>",
       TextCode::LegendStations},
      {"\u03b1, \u03b2", TextCode::LegendAngles},
      {"m<sub>\u03b1</sub>, m<sub>\u03b2</sub>", TextCode::LegendDeviations},
      {"\u03b3", TextCode::LegendAngleAtP},
      {"X<sub>P</sub>, Y<sub>P</sub>", TextCode::LegendDetermination},
      {"X, Y", TextCode::LegendPoint},
      {nullptr, TextCode::CheckDifference},
      {"m<sub>X</sub>, m<sub>Y</sub>", TextCode::LegendPointDeviations},
      {"m<sub>P</sub> = \u221a(m<sub>X</sub>\u00b2 + m<sub>Y</sub>\u00b2)",
       TextCode::LegendPositionDeviation},
      {"a, b, \u03b8", TextCode::LegendEllipse},
      {nullptr, TextCode::Status},
  };
  for (const auto& [symbol, code] : symbols) {
    // The two rows named by a word of the tables rather than a symbol.
    if (!symbol) {
      const TextCode meaning =
          code == TextCode::CheckDifference ? TextCode::LegendCheck : TextCode::LegendStatus;
      row(word(code), word(meaning), false);
      continue;
    }
    row(symbol, word(code), false);
  }
  out_ += "</table>\n</section>\n";
}

// The known points the rows used, by number: the whole numbers first, by their
// value, then the others in byte order (one order for any mix of them). The
// code's column only when a point has one.
void Document::knownPoints() {
  std::vector<ReportKnownPoint>& known = state_.known;
  if (known.empty()) return;
  const auto whole = [](std::string_view nr) {
    return !nr.empty() && nr.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const auto value = [](std::string_view nr) {
    while (nr.size() > 1 && nr.front() == '0') nr.remove_prefix(1);
    return nr;
  };
  std::sort(known.begin(), known.end(), [&](const ReportKnownPoint& a, const ReportKnownPoint& b) {
    const bool wholeA = whole(a.nr), wholeB = whole(b.nr);
    if (wholeA != wholeB) return wholeA;
    if (wholeA) {
      const std::string_view va = value(a.nr), vb = value(b.nr);
      if (va.size() != vb.size()) return va.size() < vb.size();
      if (va != vb) return va < vb;
    }
    return a.nr < b.nr;
  });
  const bool codes = std::any_of(known.begin(), known.end(),
                                 [](const ReportKnownPoint& p) { return !p.code.empty(); });
  openSection("report-known", TextCode::KnownPointsUsed);
  out_ += "<table class=\"report-known-points\">\n<tr><th>";
  out_ += word(TextCode::Point);
  out_ += "</th><th>X</th><th>Y</th>";
  if (codes) out_ += "<th>" + word(TextCode::Code) + "</th>";
  out_ += "</tr>\n";
  for (const ReportKnownPoint& point : known) {
    out_ += "<tr><td>";
    out_ += cell(point.nr);
    out_ += "</td>";
    figureCell(coordinateText(point.x, report_.decimals));
    figureCell(coordinateText(point.y, report_.decimals));
    if (codes) out_ += "<td>" + cell(point.code) + "</td>";
    out_ += "</tr>\n";
  }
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
  const sketch::OverviewWords words{
      raw(TextCode::LegendKnownPoint), raw(TextCode::LegendNewPoint),
      raw(TextCode::LegendWeakPoint),  raw(TextCode::LegendFailedPoint),
      raw(TextCode::LegendRay),        decimalMark()};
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
    figureCell(coordinateText(d.data.xA, report_.decimals));
    figureCell(coordinateText(d.data.yA, report_.decimals));
    station(d.b);
    figureCell(coordinateText(d.data.xB, report_.decimals));
    figureCell(coordinateText(d.data.yB, report_.decimals));
    figureCell(angleText(d.data.alpha, angles));
    figureCell(angleText(d.data.beta, angles));
    figureCell(d.hasAccuracy ? deviation(d.sigmaAlphaCc) : "");
    figureCell(d.hasAccuracy ? deviation(d.sigmaBetaCc) : "");
    figureCell(angleText(d.gammaGon, angles));
    figureCell(coordinateText(d.data.xP, report_.decimals));
    figureCell(coordinateText(d.data.yP, report_.decimals));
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
  const std::string unit = " [" + angleUnit() + "]";
  const std::string ellipse = word(TextCode::ErrorEllipse);
  const std::pair<std::string, std::string> rows[] = {
      {"X", field("x")},
      {"Y", field("y")},
      {word(TextCode::AngleAtP) + " \u03b3" + unit, field("gamma_gon")},
      {word(TextCode::CheckDifference) + " [mm]", field("diff_mm")},
      {"m<sub>X</sub> [mm]", field("mx_mm")},
      {"m<sub>Y</sub> [mm]", field("my_mm")},
      {"m<sub>P</sub> [mm]", field("mp_mm")},
      {ellipse + " a [mm]", field("a_mm")},
      {ellipse + " b [mm]", field("b_mm")},
      {ellipse + " \u03b8" + unit, field("theta_gon")},
  };
  // Its one column holds figures of several decimals: each fraction as wide as the
  // widest (in digits, the mark counted as one).
  std::size_t fraction = 0;
  for (const auto& [label, text] : rows) {
    const std::size_t mark = text.find('.');
    if (mark != std::string::npos) fraction = std::max(fraction, text.size() - mark);
  }
  out_ +=
      "<table class=\"report-result\" style=\"--fraction: " + std::to_string(fraction) + "ch\">\n";
  for (const auto& [label, text] : rows) row(label, text, true);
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
    drawn.alphaText = number(angleText(d.data.alpha, angles)) + " " + angleUnit();
    drawn.betaText = number(angleText(d.data.beta, angles)) + " " + angleUnit();
    drawn.gammaText = number(angleText(d.gammaGon, angles)) + " " + angleUnit();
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
  input.decimalMark = decimalMark();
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
  // The job's own title too: a browser names the printed PDF and its tab by it.
  if (!report_.title.empty()) out_ += " \u2013 " + htmlText(report_.title);
  out_ += "</title>\n<style>\n";
  out_ += STYLE;
  out_ += sketchSizes();
  out_ += "</style>\n</head>\n<body>\n";
  heading();
  settings();
  legend();
}

// The overview comes after the sections: it is drawn from what they leave behind.
void Document::finish() {
  knownPoints();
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

void HtmlReportWriter::knownPoint(ReportKnownPoint point) {
  state_->known.push_back(std::move(point));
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
  for (const ReportKnownPoint& point : report.knownPoints) writer.knownPoint(point);
  for (const ReportEntry& entry : report.entries) writer.entry(out, entry);
  writer.finish(out, report.counts);
}

}  // namespace batch
