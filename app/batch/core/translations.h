// The language of the program's messages and of --help: English, or Polish for a
// Polish locale or --lang pl. The messages themselves are codes with arguments
// (texts.h), rendered in this language where they are written to standard error;
// the results keep them in English for the scripts that read them.
// The texts of --help are the table of options' own (option_table.cpp).
#pragma once

#include <string>
#include <string_view>

namespace batch {

enum class Language { English, Polish };

// The language of the environment, as the program found it at its start: it reads
// the locale's variables (system/environment_language.h) and sets it here before
// the options are read. English until set.
void setEnvironmentLanguage(Language language);
Language languageOfEnvironment();

// A fixed text in both languages (the help's).
struct TextPair {
  const char* english;
  const char* polish;
};

// The language chosen for this run (English until set).
void setLanguage(Language language);
Language language();

}  // namespace batch
