// The text of an SVG document: escaped texts, coordinates and the element writer
// that both sketches share.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sketch {

// The text with & < > " ' replaced by their entities: safe in an attribute value and
// in element content alike.
std::string escapeXml(std::string_view text);

// A drawing coordinate or length in pixels, fixed with 2 decimals: geometry, not a
// survey figure, so the project's number text is not needed here. A non-finite value
// is written as 0 so that the document stays valid.
std::string pixels(double value);

// The drawing's scale in px per metre, to full precision, for a reader that measures
// the drawing (a short base may be drawn at thousands of px per metre, a long run at
// hundredths).
std::string scaleText(double pxPerMetre);

// A survey figure as the console prints it (the project's number text), trimmed.
std::string figure(double value, int decimals);

// `text` with each decimal point written as `mark`: a Polish report's sketches write
// their figures with the decimal comma of its tables.
std::string withDecimalMark(std::string text, char mark);

// A sketch's style sheet: the common rules for its texts (sans-serif of
// `fontSize` px, never stroked) and the `rules` of its own ("line.ray{stroke:...}"),
// each limited to the svg whose root has the class `kind`.
std::string styleSheet(std::string_view kind, double fontSize,
                       std::initializer_list<std::string_view> rules);

// Appends elements to a document. Attribute values are escaped here; names are the
// caller's literals.
class SvgWriter {
 public:
  // Opens the <svg> root of the given size in pixels with its style sheet (see
  // styleSheet); `kind` names the sketch in the root's class.
  SvgWriter(double width, double height, std::string_view kind, std::string_view sheet);

  // <name attrs.../>: `attrs` is a run of ` key="value"` pairs made by attr().
  void empty(std::string_view name, std::string_view attrs);
  // <name attrs...>text</name>, the text escaped.
  void withText(std::string_view name, std::string_view attrs, std::string_view text);
  // <text attrs...> of several lines, each a <tspan class="line"> at `x`, the first
  // on `firstBaseline` and each next `lineHeight` below.
  void textLines(std::string_view attrs, const std::vector<std::string>& lines, double x,
                 double firstBaseline, double lineHeight);
  void open(std::string_view name, std::string_view attrs);
  void close(std::string_view name);

  // Closes the root and hands the document over.
  std::string finish();

 private:
  std::string out_;
};

// One attribute, escaped: ` key="value"`.
std::string attr(std::string_view key, std::string_view value);
std::string attr(std::string_view key, double pixelValue);

}  // namespace sketch
