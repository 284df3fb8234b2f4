#include "sketch/svg_text.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "numerics/number_text.h"

namespace sketch {

namespace {

// Classes rather than inline attributes: the report's page may restyle them.
constexpr char STYLE[] =
    "text{font-family:sans-serif;font-size:12px;fill:#000}"
    ".base{stroke:#000;stroke-width:1.5}"
    ".ray{stroke:#06c;stroke-width:1}"
    ".arc{fill:none;stroke:#c60;stroke-width:1}"
    ".arc-label{fill:#c60;font-size:11px}"
    ".point{fill:#000}"
    ".point-p{fill:#06c}"
    ".determination{fill:none;stroke:#06c}"
    ".mean{fill:#06c}"
    ".ellipse{fill:none;stroke:#c00;stroke-width:1}"
    ".ellipse-label{fill:#c00;font-size:11px}"
    ".north-arrow{fill:#000;stroke:#000}"
    ".scale-bar{stroke:#000;stroke-width:2}"
    ".weak{fill:#d80;stroke:#d80}"
    ".failed{fill:#c00;stroke:#c00}"
    "text.weak,text.failed{stroke:none}"
    ".control{fill:#000}";

}  // namespace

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

SvgWriter::SvgWriter(double width, double height, std::string_view kind) {
  out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
  out_ += attr("class", std::string("sketch ") + std::string(kind));
  out_ += attr("width", width) + attr("height", height);
  out_ += attr("viewBox", "0 0 " + pixels(width) + " " + pixels(height));
  out_ += ">\n<style>";
  out_ += STYLE;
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
