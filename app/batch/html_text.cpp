/*
 * Makes text fit for HTML content or quoted attributes: escapedText first, then entities for five
 * special characters.
 */
#include "app/batch/html_text.h"

#include "app/batch/message_text.h"

namespace batch {

std::string htmlText(std::string_view text) {
  const std::string visible = escapedText(text);
  std::string out;
  out.reserve(visible.size());
  // Entities go to `out`, which is not scanned again, so their ampersands stay single.
  for (const char c : visible) {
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
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace batch
