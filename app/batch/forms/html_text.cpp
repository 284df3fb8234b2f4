#include "app/batch/forms/html_text.h"

#include "app/batch/core/quoted_text.h"
#include "sketch/svg_text.h"

namespace batch {

std::string htmlText(std::string_view text) {
  // The sketches' escaping serves HTML as well: HTML knows each of its references.
  return sketch::escapeXml(escapedText(text));
}

}  // namespace batch
