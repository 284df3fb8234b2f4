#include "app/batch/core/column_names.h"

#include <string>

#include "app/batch/core/text_encodings.h"

namespace batch {

namespace {

// The lower-case letter of the upper-case ones a name may hold: the Polish letters
// and the Greek alpha and beta. Every other code point stays.
unsigned lowerCase(unsigned codePoint) {
  switch (codePoint) {
    case 0x0104:
    case 0x0106:
    case 0x0118:
    case 0x0141:
    case 0x0143:  // Ą Ć Ę Ł Ń
    case 0x015A:
    case 0x0179:
    case 0x017B:  // Ś Ź Ż
      return codePoint + 1;
    case 0x00D3:
    case 0x0391:
    case 0x0392:  // Ó Α Β
      return codePoint + 0x20;
    default:
      return codePoint;
  }
}

// The name in lower-case UTF-8, each run of blanks and tabs one blank, none at the
// ends. Every input reaches the rows decoded to UTF-8 (a Windows-1250 header too),
// so other bytes are kept as they are.
std::string folded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == ' ' || byte == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
      ++i;
    } else if (byte < 0x80) {
      out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
      ++i;
    } else if (byte >= 0xC2 && byte <= 0xDF && i + 1 < text.size() &&
               (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      const unsigned codePoint =
          ((byte & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      appendUtf8(lowerCase(codePoint), out);
      i += 2;
    } else {
      out += static_cast<char>(byte);
      ++i;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

struct Name {
  const char* text;
  ColumnName column;
};

// Folded names (UTF-8, lower case). "kąt a" is the angle at A, never station A.
constexpr Name NAMES[] = {
    {"nr", ColumnName::Nr},
    {"numer", ColumnName::Nr},
    {"pkt", ColumnName::Nr},
    {"punkt", ColumnName::Nr},
    {"point", ColumnName::Nr},
    {"id", ColumnName::Nr},
    // The number column as Polish offices spell it out.
    {"nr.", ColumnName::Nr},
    {"nr punktu", ColumnName::Nr},
    {"nr. punktu", ColumnName::Nr},
    {"nr pkt", ColumnName::Nr},
    {"nr pkt.", ColumnName::Nr},
    {"nr. pkt", ColumnName::Nr},
    {"nr. pkt.", ColumnName::Nr},
    {"nr.pkt", ColumnName::Nr},
    {"nr.pkt.", ColumnName::Nr},
    {"nr_pkt", ColumnName::Nr},
    {"nr_punktu", ColumnName::Nr},
    {"nrpkt", ColumnName::Nr},
    {"numer punktu", ColumnName::Nr},
    {"numer pkt", ColumnName::Nr},
    {"numer pkt.", ColumnName::Nr},
    {"pkt nr", ColumnName::Nr},
    {"punkt nr", ColumnName::Nr},
    {"nazwa", ColumnName::Nr},
    {"nazwa punktu", ColumnName::Nr},
    {"xa", ColumnName::XA},
    {"ya", ColumnName::YA},
    {"xb", ColumnName::XB},
    {"yb", ColumnName::YB},
    // As spreadsheet headers spell them out, the station after a blank.
    {"x a", ColumnName::XA},
    {"y a", ColumnName::YA},
    {"x b", ColumnName::XB},
    {"y b", ColumnName::YB},
    {"a", ColumnName::A},
    {"sa", ColumnName::A},
    {"stanowisko a", ColumnName::A},
    {"b", ColumnName::B},
    {"sb", ColumnName::B},
    {"stanowisko b", ColumnName::B},
    {"alfa", ColumnName::Alpha},
    {"alpha", ColumnName::Alpha},
    {"\xCE\xB1", ColumnName::Alpha},             // α
    {"k\xC4\x85t \xCE\xB1", ColumnName::Alpha},  // kąt α
    {"k\xC4\x85t a", ColumnName::Alpha},         // kąt a
    {"k\xC4\x85t alfa", ColumnName::Alpha},      // kąt alfa
    {"beta", ColumnName::Beta},
    {"\xCE\xB2", ColumnName::Beta},             // β
    {"k\xC4\x85t \xCE\xB2", ColumnName::Beta},  // kąt β
    {"k\xC4\x85t b", ColumnName::Beta},         // kąt b
    {"k\xC4\x85t beta", ColumnName::Beta},      // kąt beta
    {"m_alfa", ColumnName::MAlpha},
    {"m_alpha", ColumnName::MAlpha},
    {"m\xCE\xB1", ColumnName::MAlpha},  // mα
    {"m_beta", ColumnName::MBeta},
    {"m\xCE\xB2", ColumnName::MBeta},  // mβ
    {"x", ColumnName::X},
    {"y", ColumnName::Y},
    {"h", ColumnName::H},
    {"z", ColumnName::H},
    {"wys", ColumnName::H},
    {"kod", ColumnName::Code},
    {"code", ColumnName::Code},
    {"status", ColumnName::Status},
};

constexpr const char* UNIT_WORDS[] = {"m", "g", "gon", "cc", "\xC2\xB0"};

ColumnName lookup(std::string_view name) {
  for (const Name& n : NAMES)
    if (name == n.text) return n.column;
  return ColumnName::Unknown;
}

// The name without its unit: a bracketed one at the end, else a last word that is a
// unit; the name itself when it has neither.
std::string_view withoutUnit(std::string_view name) {
  const char close = name.empty() ? '\0' : name.back();
  if (close == ']' || close == ')') {
    const std::size_t open = name.rfind(close == ']' ? '[' : '(');
    if (open != std::string_view::npos && open > 0) name = name.substr(0, open);
  } else {
    const std::size_t blank = name.rfind(' ');
    if (blank != std::string_view::npos)
      for (const char* unit : UNIT_WORDS)
        if (name.substr(blank + 1) == unit) return name.substr(0, blank);
  }
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

}  // namespace

ColumnName columnNamed(std::string_view field) {
  const std::string name = folded(field);
  const ColumnName whole = lookup(name);
  if (whole != ColumnName::Unknown) return whole;
  const std::string_view bare = withoutUnit(name);
  return bare.size() == name.size() ? ColumnName::Unknown : lookup(bare);
}

}  // namespace batch
