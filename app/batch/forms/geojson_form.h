// The points for GIS: a GeoJSON FeatureCollection written as the rows come, one
// feature a line. A point's geometry is [Y, X] (east first, as GIS takes it); its
// figures and status are properties named as the CSV columns; a failed row is a
// feature without geometry. No coordinate reference system is claimed beyond the
// one the user states (--crs EPSG:NNNN).
#pragma once

#include <string>
#include <string_view>

#include "app/batch/forms/figures_text.h"

namespace batch {

void appendGeoJsonHeader(std::string& out, const OutputStyle& style);
void appendGeoJsonPoint(std::string& out, const OutputStyle& style, std::string_view nr,
                        const PointResult& point);
void appendGeoJsonFailedRow(std::string& out, const OutputStyle& style, std::string_view nr,
                            const Text& reason);
void appendGeoJsonFooter(std::string& out);

// `text` as a JSON string: quotes, the backslash and the control bytes escaped,
// and each byte of no UTF-8 character written as U+FFFD.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace batch
