#include "app/batch/forms/dxf_form.h"

#include <cstdint>

#include "app/batch/core/quoted_text.h"

namespace batch {

namespace {

constexpr std::string_view GOOD_LAYER = "POINTS";
constexpr std::string_view WEAK_LAYER = "WEAK_POINTS";
// Metres of the drawing: the labels' height.
constexpr std::string_view TEXT_HEIGHT = "1.0";

// The characters of code page 1250 from 0x80 on, as Unicode; 0 where it has none.
constexpr std::uint16_t CP1250_UPPER[128] = {
    0x20ac, 0,      0x201a, 0,      0x201e, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x160,  0x2039,
    0x15a,  0x164,  0x17d,  0x179,  0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
    0,      0x2122, 0x161,  0x203a, 0x15b,  0x165,  0x17e,  0x17a,  0xa0,   0x2c7,  0x2d8,  0x141,
    0xa4,   0x104,  0xa6,   0xa7,   0xa8,   0xa9,   0x15e,  0xab,   0xac,   0xad,   0xae,   0x17b,
    0xb0,   0xb1,   0x2db,  0x142,  0xb4,   0xb5,   0xb6,   0xb7,   0xb8,   0x105,  0x15f,  0xbb,
    0x13d,  0x2dd,  0x13e,  0x17c,  0x154,  0xc1,   0xc2,   0x102,  0xc4,   0x139,  0x106,  0xc7,
    0x10c,  0xc9,   0x118,  0xcb,   0x11a,  0xcd,   0xce,   0x10e,  0x110,  0x143,  0x147,  0xd3,
    0xd4,   0x150,  0xd6,   0xd7,   0x158,  0x16e,  0xda,   0x170,  0xdc,   0xdd,   0x162,  0xdf,
    0x155,  0xe1,   0xe2,   0x103,  0xe4,   0x13a,  0x107,  0xe7,   0x10d,  0xe9,   0x119,  0xeb,
    0x11b,  0xed,   0xee,   0x10f,  0x111,  0x144,  0x148,  0xf3,   0xf4,   0x151,  0xf6,   0xf7,
    0x159,  0x16f,  0xfa,   0x171,  0xfc,   0xfd,   0x163,  0x2d9};

// The code point of a well-formed UTF-8 character.
std::uint32_t codePoint(std::string_view character) {
  const std::size_t length = character.size();
  const auto lead = static_cast<unsigned char>(character[0]);
  std::uint32_t value = length == 2   ? (lead & 0x1Fu)
                        : length == 3 ? (lead & 0x0Fu)
                                      : (lead & 0x07u);
  for (std::size_t i = 1; i < length; ++i)
    value = (value << 6) | (static_cast<unsigned char>(character[i]) & 0x3Fu);
  return value;
}

char codePageByte(std::uint32_t character) {
  for (int i = 0; i < 128; ++i)
    if (CP1250_UPPER[i] == character) return static_cast<char>(0x80 + i);
  return '?';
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
    else if (character.size() > 1)
      text += codePageByte(codePoint(character));
    else if (lead == '%')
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
