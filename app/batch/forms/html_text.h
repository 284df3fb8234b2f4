// Text from the inputs inside an HTML document: a point number or a file name may
// hold any bytes, markup among them.
#pragma once

#include <string>
#include <string_view>

namespace batch {

// `text` safe as an element's content and inside a quoted attribute alike: the bytes
// a message writes as \xNN (controls, and bytes of no UTF-8 character; see
// escapedText) so written here too, then & < > " ' as character references
// (&apos; for the last). A line end of the input thereby never reaches the
// document's own lines.
std::string htmlText(std::string_view text);

}  // namespace batch
