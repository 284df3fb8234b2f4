// The points for GIS: a GeoJSON FeatureCollection written as the rows come, one
// feature a line. A point's geometry is [Y, X] (east first, as GIS takes it); its
// figures and status are properties named as the CSV columns; a failed row is a
// feature without geometry. No coordinate reference system is claimed beyond the
// one the user states (--crs EPSG:NNNN).
#pragma once

#include <string>
#include <string_view>

#include "app/batch/core/point_list_line.h"
#include "app/batch/forms/figures_text.h"

namespace batch {

void appendGeoJsonHeader(std::string& out, const OutputStyle& style);
void appendGeoJsonPoint(std::string& out, const OutputStyle& style, std::string_view nr,
                        const PointResult& point);
void appendGeoJsonFailedRow(std::string& out, const OutputStyle& style, std::string_view nr,
                            const Text& reason);
// With the combined list: a known point the results use, its status "known", its h
// and code as the properties the combined list adds to every feature.
void appendGeoJsonKnownPoint(std::string& out, const OutputStyle& style, const ListedPoint& known);
void appendGeoJsonFooter(std::string& out);

// What a reader of GeoJSON without a stated system takes its coordinates for: WGS 84
// longitude and latitude, as the format itself prescribes. A surveyor's plane
// coordinates lie far outside those ranges and land nowhere on the map, so a run
// that writes such a point without --crs gets one note naming the --crs it likely
// wants: the PL-2000 zone (EPSG:2176 to 2179 for zones 5 to 8) or PL-1992
// (EPSG:2180) when every such point fits the same one, all of them otherwise.
class CrsGuess {
 public:
  // A point as written: X north, Y east.
  void see(double x, double y);
  // The note, or no text when every point could be longitude and latitude.
  Text note() const;

 private:
  bool outside_ = false;
  // The EPSG code every point outside fits, 0 when they fit none or several.
  int code_ = 0;
};

// `text` as a JSON string: quotes, the backslash and the control bytes escaped,
// and each byte of no UTF-8 character written as U+FFFD.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace batch
