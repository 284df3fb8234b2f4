#include "app/batch/system/environment_language.h"

#include <cstdlib>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

namespace batch {

Language environmentLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value)
      return std::string_view(value).starts_with("pl") ? Language::Polish : Language::English;
  }
#ifdef _WIN32
  // Windows sets none of them: its locale is the user's language of the interface.
  if (PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_POLISH) return Language::Polish;
#endif
  return Language::English;
}

}  // namespace batch
