/*
 * Reads an XML document in one left-to-right pass and builds a tree of elements that own their
 * names, attributes and decoded text. The parser's state is a view of the input and one offset
 * into it: each parsing step starts at that offset, moves it past what it consumed, and throws
 * with the offset when the input does not fit. Nested elements are read by recursion, so the call
 * depth follows the nesting depth. The lookup functions at the end work on the finished tree and
 * need no parser.
 */
#include "sketch/strict_xml.h"

#include <cstdint>

namespace strict_xml {

namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  Element document() {
    skipSpace();
    if (text_.substr(pos_, 5) == "<?xml") {
      std::size_t end = text_.find("?>", pos_);
      if (end == std::string_view::npos) fail("declaration not closed");
      pos_ = end + 2;
    }
    skipMisc();
    Element root = element();
    skipMisc();
    // Blanks and comments may follow the root, so a second root or stray text stops here, short of
    // the end.
    if (pos_ != text_.size()) fail("content after the root element");
    return root;
  }

 private:
  // The message takes the current pos_, so a caller must leave pos_ at the place to be reported.
  [[noreturn]] void fail(const std::string& what) const {
    throw ParseError(what + " at offset " + std::to_string(pos_));
  }

  bool atEnd() const { return pos_ >= text_.size(); }
  // At the end this gives '\0', which equals none of the characters the parser waits for, so tests
  // such as peek() != '>' also catch input that stops early.
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }

  void skipSpace() {
    while (!atEnd() && (peek() == ' ' || peek() == '\n' || peek() == '\t' || peek() == '\r')) {
      ++pos_;
    }
  }

  void skipMisc() {
    for (;;) {
      skipSpace();
      if (text_.substr(pos_, 4) != "<!--") return;
      comment();
    }
  }

  void comment() {
    // The search starts after the four opening characters, so in "<!-->" the opening dashes can't
    // serve as the closing ones too.
    std::size_t end = text_.find("-->", pos_ + 4);
    if (end == std::string_view::npos) fail("comment not closed");
    pos_ = end + 3;
  }

  static bool nameChar(char c, bool first) {
    // Bytes from 0x80 up count as letters, which lets UTF-8 names through without decoding them.
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
                  (static_cast<unsigned char>(c) >= 0x80);
    return letter || (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
  }

  std::string name() {
    std::size_t start = pos_;
    if (!nameChar(peek(), true)) fail("a name expected");
    while (!atEnd() && nameChar(peek(), false)) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  // Lead byte first, then six bits per following byte: 0xE9 becomes C3 A9 and 0x20AC becomes E2 82
  // AC.
  static void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // At '&': the entity's character(s) appended to out.
  void entity(std::string& out) {
    // The longest references needed, "&#x10FFFF;" and "&#1114111;", have their ';' 9 places after
    // the '&'; a ';' more than 10 away is taken to belong to later text. pos_ stays on the '&'
    // until the end, so errors point there.
    std::size_t end = text_.find(';', pos_);
    if (end == std::string_view::npos || end - pos_ > 10) fail("bare &");
    std::string_view body = text_.substr(pos_ + 1, end - pos_ - 1);
    static const std::map<std::string_view, char> named = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    if (auto it = named.find(body); it != named.end()) {
      out += it->second;
    } else if (body.size() > 1 && body[0] == '#') {
      bool hex = body[1] == 'x';
      std::string_view digits = body.substr(hex ? 2 : 1);
      if (digits.empty()) fail("empty character reference");
      std::uint32_t code = 0;
      for (char c : digits) {
        int v = (c >= '0' && c <= '9')          ? c - '0'
                : hex && (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : hex && (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                : -1;
        if (v < 0) fail("bad character reference");
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
        // Tested after each digit, so code is at most 0x10FFFF before the next multiplication and
        // can't overflow 32 bits, however many digits there are.
        if (code > 0x10FFFF) fail("character reference out of range");
      }
      appendUtf8(out, code);
    } else {
      fail("unknown entity");
    }
    pos_ = end + 1;
  }

  static bool allowedControl(unsigned char c) {
    return c >= 0x20 || c == '\t' || c == '\n' || c == '\r';
  }

  std::string attributeValue() {
    char quote = peek();
    if (quote != '"' && quote != '\'') fail("attribute value not quoted");
    ++pos_;
    std::string value;
    for (;;) {
      if (atEnd()) fail("attribute value not closed");
      char c = peek();
      // Only the quote that opened the value closes it. One written as &quot; goes through
      // entity() and never reaches this test.
      if (c == quote) break;
      if (c == '<') fail("< in an attribute value");
      if (!allowedControl(static_cast<unsigned char>(c))) fail("control character");
      if (c == '&') {
        entity(value);
      } else {
        value += c;
        ++pos_;
      }
    }
    ++pos_;
    return value;
  }

  Element element() {
    if (peek() != '<') fail("< expected");
    ++pos_;
    Element e;
    e.name = name();
    for (;;) {
      // Remembers where the blanks would begin: if skipSpace() moved nothing, an attribute here
      // touches what precedes it, as in a="1"b="2", and is refused. "/" and ">" are handled first
      // because they need no blank.
      std::size_t before = pos_;
      skipSpace();
      if (peek() == '/') {
        ++pos_;
        if (peek() != '>') fail("> expected after /");
        ++pos_;
        return e;
      }
      if (peek() == '>') {
        ++pos_;
        break;
      }
      if (pos_ == before) fail("blank expected before an attribute");
      std::string key = name();
      skipSpace();
      if (peek() != '=') fail("= expected");
      ++pos_;
      skipSpace();
      // Checked before the value is stored, since the assignment below would silently replace the
      // earlier one.
      if (e.attributes.count(key) != 0) fail("repeated attribute " + key);
      e.attributes[key] = attributeValue();
    }
    for (;;) {
      if (atEnd()) fail("element " + e.name + " not closed");
      char c = peek();
      if (c == '<') {
        if (text_.substr(pos_, 2) == "</") {
          pos_ += 2;
          if (name() != e.name) fail("end tag does not match " + e.name);
          skipSpace();
          if (peek() != '>') fail("> expected");
          ++pos_;
          return e;
        }
        if (text_.substr(pos_, 4) == "<!--") {
          comment();
          continue;
        }
        // What is neither an end tag nor a comment must be a child. A "<!DOCTYPE" or "<?"
        // therefore fails in name(), at the character after '<'.
        e.children.push_back(element());
      } else if (c == '&') {
        entity(e.text);
      } else {
        // Looks back in the source, not in e.text, so "]]&gt;" is accepted while a literal "]]>"
        // is not.
        if (c == '>' && text_.substr(pos_ >= 2 ? pos_ - 2 : 0, 2) == "]]") fail("]]> in text");
        if (!allowedControl(static_cast<unsigned char>(c))) fail("control character");
        // Text on both sides of a child joins up: <a>x<b/>y</a> gives "xy", and the child's place
        // within it is not kept.
        e.text += c;
        ++pos_;
      }
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// The parent goes in before its children, which gives document order. The pointers refer into the
// tree itself, so they hold only while the root lives and its child vectors are unchanged.
void collect(const Element& e, std::vector<const Element*>& out) {
  out.push_back(&e);
  for (const Element& child : e.children) collect(child, out);
}

}  // namespace

std::string Element::get(const std::string& key) const {
  auto it = attributes.find(key);
  if (it == attributes.end()) throw ParseError("no attribute " + key + " on " + name);
  return it->second;
}

bool Element::hasClass(std::string_view word) const {
  auto it = attributes.find("class");
  if (it == attributes.end()) return false;
  std::string_view classes = it->second;
  std::size_t start = 0;
  // Whole words are compared: in "a bc" the words are "a" (0 to 1) and "bc" (2 to 4), so "b" is
  // not found. After the last word start becomes size + 1, which ends the loop.
  while (start <= classes.size()) {
    std::size_t end = classes.find(' ', start);
    if (end == std::string_view::npos) end = classes.size();
    if (classes.substr(start, end - start) == word) return true;
    start = end + 1;
  }
  return false;
}

Element parse(std::string_view document) {
  return Reader(document).document();
}

std::vector<const Element*> allElements(const Element& root) {
  std::vector<const Element*> out;
  collect(root, out);
  return out;
}

}  // namespace strict_xml
