/*
 * Holds two separate process-wide languages, the environment's and the run's, each read back as
 * last set.
 */
#include "app/batch/core/translations.h"

namespace batch {

namespace {

Language chosen = Language::English;
Language environment = Language::English;

}  // namespace

// Leaves `chosen` alone: language() follows the environment only once setLanguage is given that
// value.
void setEnvironmentLanguage(Language language) {
  environment = language;
}

Language languageOfEnvironment() {
  return environment;
}

void setLanguage(Language language) {
  chosen = language;
}

Language language() {
  return chosen;
}

}  // namespace batch
