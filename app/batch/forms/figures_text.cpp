#include "app/batch/forms/figures_text.h"

#include <cmath>

#include "numerics/number_text.h"

namespace batch {

namespace {

FieldKind number(std::string& text, Extended value, int width, int decimals) {
  text = numberText(realToText(value, width, decimals));
  return FieldKind::Number;
}

// A figure of the results, decided on its double (the extended type of every
// engine need not be one std::isfinite takes): one that is infinite or not a number
// has no digits a reader could take.
FieldKind figure(std::string& text, double value, int width, int decimals) {
  if (!std::isfinite(value)) {
    text.clear();
    return FieldKind::Unformed;
  }
  return number(text, value, width, decimals);
}

// An angle in grads, written in the unit of the results; finite grads stay finite.
FieldKind angleFigure(std::string& text, double gon, AngleUnit angles) {
  if (!std::isfinite(gon)) {
    text.clear();
    return FieldKind::Unformed;
  }
  return number(text, gonInWrittenUnit(gon, angles), 0, 4);
}

}  // namespace

std::string coordinateText(double value, int decimals) {
  std::string text;
  number(text, value, DIALOGUE_WIDTH, decimals);
  return text;
}

std::string angleText(double gon, AngleUnit angles) {
  std::string text;
  number(text, gonInWrittenUnit(gon, angles), 0, 4);
  return text;
}

FieldKind pointField(std::string& text, const OutputStyle& style, int column, std::string_view nr,
                     const PointResult& point) {
  const PointAccuracy& accuracy = point.accuracy;
  switch (column) {
    case COLUMN_NR:
      text = nr;
      return FieldKind::Text;
    case COLUMN_X:
      return figure(text, point.xP, DIALOGUE_WIDTH, style.decimals);
    case COLUMN_Y:
      return figure(text, point.yP, DIALOGUE_WIDTH, style.decimals);
    case COLUMN_GAMMA:
      return angleFigure(text, point.gammaGon, style.angles);
    case COLUMN_DIFF:
      return point.hasDiff ? figure(text, point.diffMm, 0, 1) : FieldKind::Empty;
    case COLUMN_STATUS:
      if (point.weak.empty()) {
        text = "ok";
      } else {
        text.clear();
        appendText(text, point.weak, Language::English);
      }
      return FieldKind::Text;
    default:
      break;
  }
  if (!point.hasAccuracy) return FieldKind::Empty;
  if (column == COLUMN_THETA) return angleFigure(text, accuracy.thetaGon, style.angles);
  // mx, my, mp, a and b, in the columns' order.
  const double figures[] = {accuracy.mxMm, accuracy.myMm, accuracy.mpMm, accuracy.aMm,
                            accuracy.bMm};
  return figure(text, figures[column - COLUMN_MX], 0, 1);
}

FieldKind failedField(std::string& text, int column, std::string_view nr, const Text& reason) {
  if (column == COLUMN_NR) {
    text = nr;
    return FieldKind::Text;
  }
  // Every column between the number and the status stays empty.
  if (column != COLUMN_STATUS) return FieldKind::Empty;
  text = "failed: ";
  appendText(text, reason, Language::English);
  return FieldKind::Text;
}

}  // namespace batch
