// The language the environment asks for, read where the platform keeps it; the
// program hands it to the texts (setEnvironmentLanguage of core/translations.h).
#pragma once

#include "app/batch/core/translations.h"

namespace batch {

// LC_ALL when set and not empty, else LC_MESSAGES, else LANG; Polish when that value
// starts with "pl". On Windows, with none of them set, the user's language of the
// interface. English otherwise.
Language environmentLanguage();

}  // namespace batch
