// What a sketch is drawn from: plain numbers and texts, filled by the batch
// program's HTML report from the points it computed, so that drawing needs nothing
// of the program's own. The browser page draws no sketch of its own: it shows the
// one in the report's section of the point (`section[data-nr] svg`, see
// app/batch/forms/html_report.cpp). Coordinates in metres, X north and Y east;
// angles in grads.
#pragma once

#include <string>
#include <vector>

namespace sketch {

// A point with its number as the surveyor wrote it (any text: it is escaped when
// written).
struct SketchPoint {
  std::string nr;
  double x = 0;
  double y = 0;
};

// A place without a name, in metres.
struct SketchPlace {
  double x = 0;
  double y = 0;
};

// The 1-sigma error ellipse: semi-axes in mm and the bearing of the major axis from
// +X towards +Y in grads.
struct SketchEllipse {
  double aMm = 0;
  double bMm = 0;
  double thetaGon = 0;
};

// One determination of the new point from one base A-B.
struct SketchDetermination {
  SketchPoint a;
  SketchPoint b;
  double alphaGon = 0;
  double betaGon = 0;
  double gammaGon = 0;
  // The angles' labels as the caller writes angles, unit included ("50.0000 gon",
  // "45.0000 deg"); empty: grads with four decimals and no unit.
  std::string alphaText;
  std::string betaText;
  std::string gammaText;
  bool ok = false;      // false: failure says why, and xP, yP mean nothing
  std::string failure;  // the reason when not ok
  double xP = 0;
  double yP = 0;
};

// How a point came out: good, weak (bad geometry, too large a check difference) or
// failed (no position at all).
enum class PointStatus { Good, Weak, Failed };

// A new point with every determination of it. With two or more good determinations
// the point is their mean (xP, yP), drawn apart from them.
struct IntersectionInput {
  std::string nr;  // the new point's number
  std::vector<SketchDetermination> determinations;
  PointStatus status = PointStatus::Good;
  std::string reason;  // the weak or failed reason, as the reports print it
  bool hasPosition = false;
  double xP = 0;  // the point as reported: the one determination, or the mean
  double yP = 0;
  bool hasEllipse = false;
  SketchEllipse ellipse;
  // The word before the ellipse's magnification, in the caller's language.
  std::string ellipseWord = "ellipse";
  // The decimal mark of the sketch's own figures (scale bar, ellipse), as the
  // caller's language writes it; the angles' texts come written already.
  char decimalMark = '.';
};

// A point of the overview of a whole run.
enum class OverviewKind { Control, New };
struct OverviewPoint {
  SketchPoint point;
  OverviewKind kind = OverviewKind::New;
  PointStatus status = PointStatus::Good;
  // A failed new point has none: the caller lists it, with its reason, beside the
  // drawing.
  bool hasPosition = true;
  // A failed point's determinations that came out each on its own (a check that
  // failed): where each put the point, marked as tried.
  std::vector<SketchPlace> tried;
};

// A ray of the overview: from a station to the point it determined (a weak one's,
// or a failed point's tried place, in their status).
struct OverviewRay {
  SketchPlace from;
  SketchPlace to;
  PointStatus status = PointStatus::Good;
};

// The words of the overview's legend, in the caller's language.
struct OverviewWords {
  std::string known = "known point";
  std::string fresh = "new point";
  std::string weak = "weak point";
  std::string failed = "failed point, as each base gave it";
  std::string ray = "ray";
  char decimalMark = '.';  // the scale bar's, as the caller's language writes it
};

}  // namespace sketch
