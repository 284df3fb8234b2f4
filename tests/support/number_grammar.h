// The grammar of numbers stated at the top of numerics/number_text.h, transcribed
// as a regular expression, and every short token over a set of symbols, for the
// tests that hold a reader of numbers against that grammar.
#pragma once

#include <cstddef>
#include <regex>
#include <string>
#include <vector>

namespace number_grammar {

// A whole token that the grammar calls a number (std::regex_match).
inline const std::regex NUMBER(
    "[+-]?([0-9]+([.][0-9]*)?([Ee][+-]?[0-9]+)?|[.][0-9]*([Ee][+-]?[0-9]+)?|[Ee][+-]?[0-9]+)");

// Calls visit(token) for every token of 0 to maxLength characters drawn from
// `symbols`, shorter ones first.
template <class Visit>
void forEachShortToken(const std::string& symbols, std::size_t maxLength, Visit&& visit) {
  std::string token;
  for (std::size_t length = 0; length <= maxLength; ++length) {
    std::vector<std::size_t> place(length, 0);
    for (;;) {
      token.assign(length, ' ');
      for (std::size_t i = 0; i < length; ++i) token[i] = symbols[place[i]];
      visit(token);
      // The next token of this length, the first place counting fastest.
      std::size_t i = 0;
      while (i < length && ++place[i] == symbols.size()) place[i++] = 0;
      if (i == length) break;
    }
  }
}

}  // namespace number_grammar
