/*
 * Estimates the room of a UTF-8 text from its characters alone: characterWidths decodes and counts
 * them, textWidth scales the count to pixels, and both the wrapping and the boxes rest on that
 * width, so they agree on what fits.
 */
#include "sketch/text_box.h"

namespace sketch {

namespace {

// A code point of the wide East Asian ranges (Hangul Jamo to the CJK compatibility
// forms, the fullwidth forms): drawn a full em wide.
bool wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

std::vector<std::string> wrappedLines(std::string_view text, double width, double fontSize) {
  std::vector<std::string> lines;
  std::string line;
  const auto fits = [&](std::string_view candidate) {
    return textWidth(candidate, fontSize) <= width;
  };
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    at = end;
    if (!line.empty() && fits(line + " " + std::string(word))) {
      line += " ";
      line += word;
      continue;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
    // A word wider than a line is cut between characters.
    while (!fits(word)) {
      // cut is the last character boundary known to fit and next the one after it, continuation
      // bytes (10xxxxxx) being stepped over. At 10 px type and 20 px width a digit takes 6.5 px,
      // so "12345" splits into "123" and "45".
      std::size_t cut = 0, next = 0;
      do {
        cut = next;
        next = cut + 1;
        while (next < word.size() && (static_cast<unsigned char>(word[next]) & 0xC0) == 0x80)
          ++next;
      } while (next <= word.size() && fits(word.substr(0, next)));
      if (cut == 0) cut = next;  // not even one character fits: one a line
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    // The rest of a cut word opens the next line, and later words may still join it.
    line = word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

double characterWidths(std::string_view text) {
  double count = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80    ? 1
                         : lead >= 0xF0 ? 4
                         : lead >= 0xE0 ? 3
                         : lead >= 0xC0 ? 2
                                        : 1;
    // A sequence cut off by the text's end is counted byte by byte, so that the loop below does
    // not read past it.
    if (i + length > text.size()) length = 1;
    // The mask keeps the lead byte's payload: for the bytes E4 B8 AD it is 0x0F, giving 4, and the
    // loop then builds 0x4E2D, which is wide and counts two.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    count += wide(c) ? 2 : 1;
    i += length;
  }
  return count;
}

double textWidth(std::string_view text, double fontSize) {
  return characterWidths(text) * ADVANCE_EM * fontSize;
}

Box textBox(double x, double baseline, std::string_view text, double fontSize, bool anchorEnd) {
  const double width = textWidth(text, fontSize);
  const double left = anchorEnd ? x - width : x;
  return {left, baseline - ASCENT_EM * fontSize, left + width, baseline + DESCENT_EM * fontSize};
}

}  // namespace sketch
