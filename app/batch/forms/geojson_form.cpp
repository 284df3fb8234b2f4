#include "app/batch/forms/geojson_form.h"

#include "app/batch/core/quoted_text.h"

namespace batch {

namespace {

// The properties, in the columns' order: numbers as JSON numbers with the program's
// digits, text as strings, a figure that does not apply or could not be formed as
// null (JSON has no infinity). With the combined list every feature has h and code
// as well: a known point's from its list, null for the others.
template <typename Field>
void appendProperties(std::string& out, const OutputStyle& style, Field field,
                      const ListedPoint* known = nullptr) {
  std::string text;
  out += "\"properties\":{";
  for (int column = 0; column < tableColumnCount(); ++column) {
    if (column > 0) out += ',';
    appendJsonString(out, tableColumnName(column, style.angles));
    out += ':';
    const FieldKind kind = field(text, column);
    if (kind == FieldKind::Empty || kind == FieldKind::Unformed)
      out += "null";
    else if (kind == FieldKind::Number)
      out += text;
    else
      appendJsonString(out, text);
  }
  if (style.combined) {
    out += ",\"h\":";
    if (known && known->hasH)
      out += coordinateText(known->h, style.decimals);
    else
      out += "null";
    out += ",\"code\":";
    if (known && !known->code.empty())
      appendJsonString(out, known->code);
    else
      out += "null";
  }
  out += "}}";
  out += LINE_END;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  out += '"';
  forEachCharacter(text, [&](std::string_view character, bool wellFormed) {
    const auto c = static_cast<unsigned char>(character[0]);
    if (!wellFormed) {
      out += "\\ufffd";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += character;
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\u00";
      out += DIGITS[c >> 4];
      out += DIGITS[c & 0xF];
    } else {
      out += character;
    }
  });
  out += '"';
}

namespace {

// The EPSG code of the Polish plane system whose extent over the country holds the
// point, 0 for none. PL-2000 zone z (5 to 8) puts z million before the easting of
// its central meridian's 500 km and northings from 5.4 to 6.1 million metres;
// PL-1992 has both from about 0.1 to 0.9 million. The margins are generous: a point
// near a border still fits its system, a local grid of a few kilometres fits none.
int planeSystemOf(double x, double y) {
  if (x >= 5.2e6 && x <= 6.3e6 && y >= 5e6 && y < 9e6) {
    const int zone = static_cast<int>(y / 1e6);
    const double easting = y - zone * 1e6;
    if (easting >= 2e5 && easting <= 8e5) return 2176 + (zone - 5);
    return 0;
  }
  if (x >= 1e5 && x <= 9e5 && y >= 1e5 && y <= 9e5) return 2180;
  return 0;
}

}  // namespace

void CrsGuess::see(double x, double y) {
  // [Y, X] as [longitude, latitude].
  if (y >= -180 && y <= 180 && x >= -90 && x <= 90) return;
  const int code = planeSystemOf(x, y);
  if (!outside_) {
    outside_ = true;
    code_ = code;
  } else if (code != code_) {
    code_ = 0;
  }
}

Text CrsGuess::note() const {
  if (!outside_) return {};
  if (code_ == 0) return TextCode::CrsNotStated;
  const Text system = code_ == 2180 ? verbatim("PL-1992")
                                    : Text(TextCode::Pl2000Zone, std::to_string(code_ - 2176 + 5));
  return Text(TextCode::CrsLikely, system, "EPSG:" + std::to_string(code_));
}

void appendGeoJsonHeader(std::string& out, const OutputStyle& style) {
  out += "{\"type\":\"FeatureCollection\",";
  if (!style.crs.empty()) {
    // "EPSG:NNNN" named as the OGC's URN.
    out += "\"crs\":{\"type\":\"name\",\"properties\":{\"name\":\"urn:ogc:def:crs:EPSG::";
    out += std::string_view(style.crs).substr(5);
    out += "\"}},";
  }
  out += "\"features\":[";
  out += LINE_END;
}

void appendGeoJsonPoint(std::string& out, const OutputStyle& style, std::string_view nr,
                        const PointResult& point) {
  std::string east, north;
  pointField(east, style, COLUMN_Y, nr, point);
  pointField(north, style, COLUMN_X, nr, point);
  out += "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[";
  out += east;
  out += ',';
  out += north;
  out += "]},";
  appendProperties(out, style, [&](std::string& text, int column) {
    return pointField(text, style, column, nr, point);
  });
}

void appendGeoJsonFailedRow(std::string& out, const OutputStyle& style, std::string_view nr,
                            const Text& reason) {
  out += "{\"type\":\"Feature\",\"geometry\":null,";
  appendProperties(out, style, [&](std::string& text, int column) {
    return failedField(text, column, nr, reason);
  });
}

void appendGeoJsonKnownPoint(std::string& out, const OutputStyle& style, const ListedPoint& known) {
  const std::string east = coordinateText(known.y, style.decimals);
  const std::string north = coordinateText(known.x, style.decimals);
  out += "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[";
  out += east;
  out += ',';
  out += north;
  out += "]},";
  appendProperties(
      out, style,
      [&](std::string& text, int column) {
        switch (column) {
          case COLUMN_NR:
            text = known.nr;
            return FieldKind::Text;
          case COLUMN_X:
            text = north;
            return FieldKind::Number;
          case COLUMN_Y:
            text = east;
            return FieldKind::Number;
          case COLUMN_STATUS:
            text = "known";
            return FieldKind::Text;
          default:
            return FieldKind::Empty;
        }
      },
      &known);
}

void appendGeoJsonFooter(std::string& out) {
  out += "]}";
  out += LINE_END;
}

}  // namespace batch
