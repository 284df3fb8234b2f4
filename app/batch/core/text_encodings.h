// The encodings an input may come in, and the one text the program works in: every
// input is turned into UTF-8 once, as it is read, so that a point number compares,
// prints and is written as the same characters whichever way its file was saved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace batch {

// Automatic: UTF-16 by its byte order mark, otherwise decided at the input's first
// line that holds a byte above 0x7F (see LineReader).
enum class Encoding { Automatic, Utf8, Windows1250, Utf16Le, Utf16Be };

// Its name in messages: "UTF-8", "Windows-1250", "UTF-16LE", "UTF-16BE".
const char* encodingName(Encoding encoding);

// The character of a Windows-1250 byte from 0x80 on; 0 for the five bytes the code
// page leaves undefined (0x81 0x83 0x88 0x90 0x98).
std::uint16_t windows1250Character(unsigned char byte);
// The Windows-1250 byte of a character from U+0080 on; 0 when the code page has
// none.
unsigned char windows1250Byte(std::uint32_t character);

// The code point of a well-formed UTF-8 character (see characterLength).
std::uint32_t codePointOf(std::string_view character);
void appendUtf8(std::uint32_t character, std::string& out);

// The offset of the first byte of `text` that is not part of a well-formed UTF-8
// character, or npos when it is all UTF-8.
std::size_t firstNonUtf8(std::string_view text);

// Appends `text`, read as Windows-1250, to `out` as UTF-8. Returns the offset of its
// first undefined byte (then `out` holds the text before it), or npos.
std::size_t appendWindows1250(std::string_view text, std::string& out);

// True when `text` has a byte above 0x7F: only such a line can tell the encodings
// apart.
bool holdsNonAscii(std::string_view text);

}  // namespace batch
