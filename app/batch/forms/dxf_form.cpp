#include "app/batch/forms/dxf_form.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "app/batch/core/quoted_text.h"
#include "app/batch/core/text_encodings.h"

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

// The value of a coordinate as written (the drawing holds the written digits, and
// the extents must hold them).
double writtenValue(std::string_view digits) {
  double value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

class DxfForm : public ResultsForm {
 public:
  explicit DxfForm(const OutputStyle& style)
      : style_(style),
        height_(dxfTextHeight(style.scale)),
        heightText_(coordinateText(height_, 3)) {}

  void point(std::string& out, const RowPlace& /*place*/, std::string_view nr,
             const PointResult& point,
             const std::vector<const Determination*>& /*group*/) override {
    std::string east, north;
    pointField(east, style_, COLUMN_Y, nr, point);
    pointField(north, style_, COLUMN_X, nr, point);
    mark(out, point.weak.empty() ? GOOD_LAYER : WEAK_LAYER, east, north, nr, {});
  }

  // Failed rows and failed points are not drawn: standard error names them.
  void failedRow(std::string&, const RowPlace&, std::string_view, const Text&) override {}

  void knownPoints(std::string& out, const std::vector<const ListedPoint*>& used) override {
    for (const ListedPoint* known : used)
      mark(out, KNOWN_LAYER, coordinateText(known->y, style_.decimals),
           coordinateText(known->x, style_.decimals), known->nr, known->code);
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
    const std::string left = coordinateText(x, style_.decimals);
    const std::string bottom = coordinateText(y, style_.decimals);
    group(out, "10", left);
    group(out, "20", bottom);
    group(out, "30", "0.0");
    group(out, "40", heightText_);
    const std::string written = dxfText(text);
    group(out, "1", written);
    // From the descenders, below the baseline, to the capitals' top.
    const double west = writtenValue(left), baseline = writtenValue(bottom);
    extents_.cover(west, baseline - height_ / 2);
    extents_.cover(west + height_ * static_cast<double>(written.size()), baseline + height_);
  }

  // A point and its labels: the number set off up and to the right of the point, so
  // that it never covers the point's mark, and a known point's code under it.
  void mark(std::string& out, std::string_view onLayer, const std::string& east,
            const std::string& north, std::string_view nr, std::string_view code) {
    group(out, "0", "POINT");
    group(out, "8", onLayer);
    group(out, "10", east);
    group(out, "20", north);
    group(out, "30", "0.0");
    const double x = writtenValue(east), y = writtenValue(north);
    extents_.cover(x, y);
    const double gap = height_ / 2;
    label(out, onLayer, x + gap, y + gap, nr);
    if (!code.empty()) label(out, onLayer, x + gap, y - gap - height_, code);
  }

  const OutputStyle style_;
  const double height_;
  const std::string heightText_;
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
