#include "app/batch/forms/dxf_form.h"

#include <cstdint>
#include <cstdio>

#include "app/batch/core/quoted_text.h"
#include "app/batch/core/text_encodings.h"

namespace batch {

namespace {

constexpr std::string_view GOOD_LAYER = "POINTS";
constexpr std::string_view WEAK_LAYER = "WEAK_POINTS";
// Metres of the drawing: the labels' height.
constexpr std::string_view TEXT_HEIGHT = "1.0";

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

void appendDxfHeader(std::string& out) {
  group(out, "0", "SECTION");
  group(out, "2", "HEADER");
  group(out, "9", "$ACADVER");
  group(out, "1", "AC1009");
  group(out, "9", "$DWGCODEPAGE");
  group(out, "3", "ANSI_1250");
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
  group(out, "70", "2");
  layer(out, GOOD_LAYER, "7");  // white (black on a light background)
  layer(out, WEAK_LAYER, "1");  // red
  group(out, "0", "ENDTAB");
  group(out, "0", "ENDSEC");
  group(out, "0", "SECTION");
  group(out, "2", "ENTITIES");
}

void appendDxfPoint(std::string& out, const OutputStyle& style, std::string_view nr,
                    const PointResult& point) {
  // The coordinates with the digits of the list and of the table.
  std::string east, north;
  pointField(east, style, COLUMN_Y, nr, point);
  pointField(north, style, COLUMN_X, nr, point);
  const std::string_view onLayer = point.weak.empty() ? GOOD_LAYER : WEAK_LAYER;
  for (std::string_view entity : {std::string_view("POINT"), std::string_view("TEXT")}) {
    group(out, "0", entity);
    group(out, "8", onLayer);
    group(out, "10", east);
    group(out, "20", north);
    group(out, "30", "0.0");
  }
  group(out, "40", TEXT_HEIGHT);
  group(out, "1", dxfText(nr));
}

void appendDxfFooter(std::string& out) {
  group(out, "0", "ENDSEC");
  group(out, "0", "EOF");
}

}  // namespace batch
