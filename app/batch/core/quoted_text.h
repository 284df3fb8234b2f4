// Text from the inputs as the program's messages show it. A point number or a field
// may hold any bytes: a carriage return that overwrites the terminal line, an escape
// sequence, a byte that is no character at all, or megabytes of one field. A message
// shows each such byte as \xNN and a field by its beginning only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace batch {

// The most bytes of one field a message shows; a longer field is cut to its first
// QUOTED_FIELD_MAX bytes (or fewer, never inside a UTF-8 character) and "...".
inline constexpr std::size_t QUOTED_FIELD_MAX = 40;

// The length of the well-formed UTF-8 character at the start of `text` (not empty),
// or 0 when its first byte starts none (a lone continuation byte, an overlong form,
// a surrogate, a value beyond U+10FFFF, or a character cut short).
std::size_t characterLength(std::string_view text);

// Calls visit(character, wellFormed) for each UTF-8 character of `text` in turn, and
// for each byte that starts none, alone (wellFormed false).
template <typename Visit>
void forEachCharacter(std::string_view text, Visit visit) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = characterLength(text.substr(at));
    const std::size_t unit = length == 0 ? 1 : length;
    visit(text.substr(at, unit), length != 0);
    at += unit;
  }
}

// `text` with every byte that a terminal could take for a command written as \xNN
// (two upper-case hexadecimal digits): the control bytes 0x00 to 0x1F, DEL, the
// bytes of the C1 controls U+0080 to U+009F, and every byte that is not part of a
// well-formed UTF-8 character. Anything else, the backslash included, is written as
// it is: a message is read by a person, and a file name of Windows keeps its
// backslashes readable.
std::string escapedText(std::string_view text);

// A field of the input in a message: escaped as above, and cut when longer than
// QUOTED_FIELD_MAX bytes.
std::string quotedField(std::string_view text);

}  // namespace batch
