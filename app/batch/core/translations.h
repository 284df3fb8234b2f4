// The language of the program's messages and of --help: English, or Polish for a
// Polish locale or --lang pl. The messages themselves are codes with arguments
// (texts.h), rendered in this language where they are written to standard error;
// the results keep them in English for the scripts that read them.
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

// "pl" or "en" (the values of --lang); false for any other.
bool languageNamed(std::string_view name, Language& language);

// The text of --help, in English.
extern const char HELP_TEXT[];

// The language chosen for this run (English until set).
void setLanguage(Language language);
Language language();

// The text of --help in `language`.
const char* helpTextIn(Language language);

// The help's text (HELP_TEXT) in the language chosen; any other text as it is. Only
// the options' helpText() asks for it this way, until the options' own table holds
// the help in both languages and helpTextIn takes its place.
std::string localized(std::string_view text);

}  // namespace batch
