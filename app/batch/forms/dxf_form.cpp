#include "app/batch/forms/dxf_form.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "app/batch/core/quoted_text.h"
#include "app/batch/core/text_encodings.h"
#include "app/batch/forms/results_form.h"

namespace batch {

namespace {

// A character the code page lacks, as a CAD program reads it in a text: \U+XXXX,
// and one beyond U+FFFF as the two halves of its UTF-16 pair.
void appendUnicodeEscape(std::uint32_t character, std::string& text) {
  char escape[32];
  if (character > 0xFFFF) {
    const std::uint32_t offset = character - 0x10000;
    std::snprintf(escape, sizeof escape, "\\U+%04X\\U+%04X",
                  static_cast<unsigned>(0xD800 + (offset >> 10)),
                  static_cast<unsigned>(0xDC00 + (offset & 0x3FF)));
  } else {
    std::snprintf(escape, sizeof escape, "\\U+%04X", static_cast<unsigned>(character));
  }
  text += escape;
}

// One group: its code and its value, each on a line of its own.
void group(std::string& out, std::string_view code, std::string_view value) {
  out += code;
  out += LINE_END;
  out += value;
  out += LINE_END;
}

void layer(std::string& out, std::string_view name, std::string_view colour) {
  group(out, "0", "LAYER");
  group(out, "2", name);
  group(out, "70", "0");
  group(out, "62", colour);
  group(out, "6", "CONTINUOUS");
}

}  // namespace

std::string dxfText(std::string_view nr) {
  std::string text;
  forEachCharacter(nr, [&](std::string_view character, bool wellFormed) {
    const auto lead = static_cast<unsigned char>(character[0]);
    if (!wellFormed || lead < 0x20 || lead == 0x7F)
      text += '?';
    else if (character.size() > 1) {
      const std::uint32_t point = codePointOf(character);
      const unsigned char byte = windows1250Byte(point);
      if (byte != 0)
        text += static_cast<char>(byte);
      else
        appendUnicodeEscape(point, text);
    } else if (lead == '%')
      text += "%%%";
    else if (lead == '^')
      text += "^ ";
    else
      text += character;
  });
  return text;
}

namespace {

// The extents of everything drawn, in the drawing's axes (x east, y north).
struct Extents {
  bool any = false;
  double west = 0, south = 0, east = 0, north = 0;

  void cover(double x, double y) {
    if (!any) {
      any = true;
      west = east = x;
      south = north = y;
      return;
    }
    west = std::min(west, x);
    east = std::max(east, x);
    south = std::min(south, y);
    north = std::max(north, y);
  }
};

// 10 to the power of the decimals (0 to 9).
constexpr double POWERS_OF_TEN[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// A label's place, with the decimals of the points: the double rounded to them,
// the same on every platform. Not the figures' own digits (coordinateText), which
// cost several times as much: a label's place is no result, and two or three of
// them a point would slow the drawing by a quarter.
std::string placeText(double value, int decimals) {
  const double scaled = value * POWERS_OF_TEN[decimals];
  // Beyond the integers a double holds exactly, the figures' own digits.
  if (!(std::fabs(scaled) < 9e15)) return coordinateText(value, decimals);
  char text[32];
  // Rounded half away from zero.
  const long long units = static_cast<long long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
  unsigned long long magnitude = units < 0 ? 0ULL - static_cast<unsigned long long>(units)
                                           : static_cast<unsigned long long>(units);
  // The digits from the last one, the point before the decimals.
  char* const end = text + sizeof text;
  char* at = end;
  for (int place = 0; place < decimals; ++place) {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  if (decimals > 0) *--at = '.';
  do {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (units < 0) *--at = '-';
  return std::string(at, end);
}

class DxfForm : public ResultsForm {
 public:
  explicit DxfForm(const OutputStyle& style)
      : style_(style),
        height_(dxfTextHeight(style.scale)),
        heightText_(coordinateText(height_, 3)),
        margin_(std::max(height_ / 10, 1 / POWERS_OF_TEN[style.decimals])) {}

  void point(std::string& out, const RowPlace& /*place*/, std::string_view nr,
             const PointResult& point,
             const std::vector<const Determination*>& /*group*/) override {
    mark(out, point.weak.empty() ? GOOD_LAYER : WEAK_LAYER, point.xP, point.yP, nr, {});
  }

  // Failed rows and failed points are not drawn: standard error names them.
  void failedRow(std::string&, const RowPlace&, std::string_view, const Text&) override {}

  void knownPoints(std::string& out, const std::vector<const ListedPoint*>& used) override {
    for (const ListedPoint* known : used)
      mark(out, KNOWN_LAYER, known->x, known->y, known->nr, known->code);
  }

  void finish(std::string& out, const ReportCounts& /*counts*/) override {
    group(out, "0", "ENDSEC");
    group(out, "0", "EOF");
  }

  bool beginsLast() const override { return true; }

  void beginning(std::string& out) override {
    group(out, "0", "SECTION");
    group(out, "2", "HEADER");
    group(out, "9", "$ACADVER");
    group(out, "1", "AC1009");
    group(out, "9", "$DWGCODEPAGE");
    group(out, "3", "ANSI_1250");
    // An empty drawing has no extents to give.
    if (extents_.any) {
      group(out, "9", "$EXTMIN");
      corner(out, extents_.west, extents_.south);
      group(out, "9", "$EXTMAX");
      corner(out, extents_.east, extents_.north);
    }
    group(out, "0", "ENDSEC");
    group(out, "0", "SECTION");
    group(out, "2", "TABLES");
    group(out, "0", "TABLE");
    group(out, "2", "LTYPE");
    group(out, "70", "1");
    group(out, "0", "LTYPE");
    group(out, "2", "CONTINUOUS");
    group(out, "70", "0");
    group(out, "3", "Solid line");
    group(out, "72", "65");
    group(out, "73", "0");
    group(out, "40", "0.0");
    group(out, "0", "ENDTAB");
    group(out, "0", "TABLE");
    group(out, "2", "LAYER");
    group(out, "70", "3");
    layer(out, GOOD_LAYER, "7");   // white (black on a light background)
    layer(out, WEAK_LAYER, "1");   // red
    layer(out, KNOWN_LAYER, "5");  // blue
    group(out, "0", "ENDTAB");
    group(out, "0", "ENDSEC");
    group(out, "0", "SECTION");
    group(out, "2", "ENTITIES");
  }

 private:
  static constexpr std::string_view GOOD_LAYER = "POINTS";
  static constexpr std::string_view WEAK_LAYER = "WEAK_POINTS";
  static constexpr std::string_view KNOWN_LAYER = "KNOWN_POINTS";

  void corner(std::string& out, double x, double y) {
    group(out, "10", coordinateText(x, style_.decimals));
    group(out, "20", coordinateText(y, style_.decimals));
    group(out, "30", "0.0");
  }

  // A TEXT whose baseline starts at (x, y), and the box it covers: each byte of the
  // text as written (a control code or \U+XXXX escape at its full length, as a
  // reader that does not read them shows it) taken as wide as the text is high, and
  // the descenders half as deep, more than a usual font gives them, so that the
  // extents hold the label whatever shows it.
  void label(std::string& out, std::string_view onLayer, double x, double y,
             std::string_view text) {
    group(out, "0", "TEXT");
    group(out, "8", onLayer);
    group(out, "10", placeText(x, style_.decimals));
    group(out, "20", placeText(y, style_.decimals));
    group(out, "30", "0.0");
    group(out, "40", heightText_);
    const std::string written = dxfText(text);
    group(out, "1", written);
    // From the descenders, below the baseline, to the capitals' top, and a margin
    // for the rounding of the place to its decimals.
    extents_.cover(x - margin_, y - height_ / 2 - margin_);
    extents_.cover(x + height_ * static_cast<double>(written.size()) + margin_,
                   y + height_ + margin_);
  }

  // A point and its labels: the number set off up and to the right of the point, so
  // that it never covers the point's mark, and a known point's code under it. The
  // extents take the point as written: the same rounding of the same double gives
  // the same digits.
  void mark(std::string& out, std::string_view onLayer, double x, double y, std::string_view nr,
            std::string_view code) {
    group(out, "0", "POINT");
    group(out, "8", onLayer);
    group(out, "10", coordinateText(y, style_.decimals));
    group(out, "20", coordinateText(x, style_.decimals));
    group(out, "30", "0.0");
    extents_.cover(y, x);
    const double gap = height_ / 2;
    label(out, onLayer, y + gap, x + gap, nr);
    if (!code.empty()) label(out, onLayer, y + gap, x - gap - height_, code);
  }

  const OutputStyle style_;
  const double height_;
  const std::string heightText_;
  const double margin_;
  Extents extents_;
};

}  // namespace

double dxfTextHeight(int scale) {
  return 0.002 * scale;
}

std::unique_ptr<ResultsForm> makeDxfForm(const OutputStyle& style) {
  return std::make_unique<DxfForm>(style);
}

}  // namespace batch
