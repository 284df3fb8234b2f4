// The room a text takes on a sketch. The renderer has no fonts, so a text's box is
// estimated from its font size and its number of characters, with an advance per
// character wide enough for the digits and letters of the common sans-serif faces:
// the estimate holds the text that a browser or a PDF viewer draws.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sketch {

// A rectangle on the page: left <= right, top <= bottom (SVG's y grows down).
struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool overlaps(const Box& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
  Box grown(double by) const { return {left - by, top - by, right + by, bottom + by}; }
};

// The estimate: each character ADVANCE_EM font sizes wide (the digits of the usual
// sans-serif faces take 0.55 to 0.64; only runs of the widest capitals, W and M,
// take more), a character of the wide East Asian ranges twice that; the box reaches
// ASCENT_EM above the baseline and DESCENT_EM below it, the most that those faces
// reserve for their accents and descenders.
inline constexpr double ADVANCE_EM = 0.65;
inline constexpr double ASCENT_EM = 0.95;
inline constexpr double DESCENT_EM = 0.25;

// `text` in lines of at most `width` px at `fontSize`, broken at blanks (a word
// wider than a line across it): joined again with blanks they give the text back,
// but for a blank run shortened to one.
std::vector<std::string> wrappedLines(std::string_view text, double width, double fontSize);

// The characters of a UTF-8 text as a reader counts them, a wide one as two.
double characterWidths(std::string_view text);

// The estimated width of `text` at `fontSize` (px, as the page's user unit).
double textWidth(std::string_view text, double fontSize);

// The box of `text` written from (x, baseline) with SVG's text-anchor start, or
// with end when `anchorEnd` (x is then its right edge).
Box textBox(double x, double baseline, std::string_view text, double fontSize,
            bool anchorEnd = false);

}  // namespace sketch
