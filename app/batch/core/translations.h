// The language of the program's messages and of --help: English, or Polish for a
// Polish locale or --lang pl. Every text is made in English, as the results' status
// column and the list's comments keep it for the scripts that read them; a message
// is translated only where it is written to standard error, by the table of
// texts.cpp. A text the table does not know is written in English, never lost. The
// texts of --help are the table of options' own (option_table.cpp), in both languages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace batch {

enum class Language { English, Polish };

// The language of the environment: LC_ALL when set and not empty, else LC_MESSAGES,
// else LANG; Polish when that value starts with "pl". On Windows, with none of them
// set, the user's language of the interface.
Language languageOfEnvironment();

// The language chosen for this run (English until set).
void setLanguage(Language language);
Language language();

// One entry of the table: an English text and its Polish, where "{}" stands for a
// part that is not translated (a field, a file name, a figure). The Polish text holds
// the same parts, in the same order.
struct TextPair {
  const char* english;
  const char* polish;
};
const TextPair* textTable(std::size_t& count);

// `english` in the language chosen: the table's entry whose English text matches it
// whole, its parts put into the Polish text; a "weak: ..." text part by part. A text
// no entry matches comes back as it is.
std::string localized(std::string_view english);

// `english` in `language`, as above.
std::string localizedIn(std::string_view english, Language language);

}  // namespace batch
