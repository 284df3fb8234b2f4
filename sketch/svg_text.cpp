#include "sketch/svg_text.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "numerics/number_text.h"

namespace sketch {

std::string escapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string pixels(double value) {
  if (!std::isfinite(value)) value = 0;
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string text(buffer, static_cast<std::size_t>(n));
  if (text == "-0.00") text = "0.00";
  return text;
}

std::string scaleText(double pxPerMetre) {
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%.17g", pxPerMetre);
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string figure(double value, int decimals) {
  return std::string(trimmedText(realToText(value, 0, decimals)));
}

std::string withDecimalMark(std::string text, char mark) {
  for (char& c : text)
    if (c == '.') c = mark;
  return text;
}

std::string attr(std::string_view key, std::string_view value) {
  std::string out = " ";
  out += key;
  out += "=\"";
  out += escapeXml(value);
  out += '"';
  return out;
}

std::string attr(std::string_view key, double pixelValue) {
  return attr(key, pixels(pixelValue));
}

std::string styleSheet(std::string_view kind, double fontSize,
                       std::initializer_list<std::string_view> rules) {
  // Each rule under the root's own class: the sheet of an svg inside an HTML
  // document applies to the whole document, where the report's sheet, another
  // sketch's or the page's stand beside it.
  const std::string scope = "svg." + std::string(kind) + " ";
  std::string sheet = scope + "text{font-family:sans-serif;font-size:" + pixels(fontSize) +
                      "px;font-style:normal;font-weight:normal;fill:#000}";
  for (std::string_view rule : rules) {
    sheet += scope;
    sheet += rule;
  }
  // Last and important: no shape's stroke, nor a page's rule, reaches the letters,
  // which a stroke as wide as a line would smear in print.
  sheet += scope + "text{stroke:none!important}";
  return sheet;
}

SvgWriter::SvgWriter(double width, double height, std::string_view kind, std::string_view sheet) {
  out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
  out_ += attr("class", std::string("sketch ") + std::string(kind));
  out_ += attr("width", width) + attr("height", height);
  out_ += attr("viewBox", "0 0 " + pixels(width) + " " + pixels(height));
  out_ += ">\n<style>";
  out_ += sheet;
  out_ += "</style>\n";
}

void SvgWriter::empty(std::string_view name, std::string_view attrs) {
  out_ += '<';
  out_ += name;
  out_ += attrs;
  out_ += "/>\n";
}

void SvgWriter::withText(std::string_view name, std::string_view attrs, std::string_view text) {
  open(name, attrs);
  out_.pop_back();
  out_ += escapeXml(text);
  close(name);
}

void SvgWriter::textLines(std::string_view attrs, const std::vector<std::string>& lines, double x,
                          double firstBaseline, double lineHeight) {
  // The lines follow one another with no white space between them, which would
  // count as a blank at a line's end (and move a line anchored at its end).
  out_ += "<text";
  out_ += attrs;
  out_ += attr("x", x) + attr("y", firstBaseline) + ">";
  double baseline = firstBaseline;
  for (const std::string& line : lines) {
    out_ += "<tspan" + attr("class", "line") + attr("x", x) + attr("y", baseline) + ">";
    out_ += escapeXml(line);
    out_ += "</tspan>";
    baseline += lineHeight;
  }
  out_ += "</text>\n";
}

void SvgWriter::open(std::string_view name, std::string_view attrs) {
  out_ += '<';
  out_ += name;
  out_ += attrs;
  out_ += ">\n";
}

void SvgWriter::close(std::string_view name) {
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

std::string SvgWriter::finish() {
  out_ += "</svg>\n";
  return std::move(out_);
}

}  // namespace sketch
