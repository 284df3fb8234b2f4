// The messages' two languages: the table of texts in-process (every entry in both
// languages, well-formed, reachable, and the parts of a message kept whole), then the
// real program choosing its language from the environment and --lang.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/batch/core/quoted_text.h"
#include "app/batch/core/translations.h"
#include "batch_run.h"

namespace {

using batch::Language;
using batch::localizedIn;

std::size_t partsIn(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("{}"); at != std::string_view::npos; at = text.find("{}", at + 2))
    ++count;
  return count;
}

// `pattern` with each "{}" replaced by `part`.
std::string filledWith(std::string_view pattern, std::string_view part) {
  std::string out;
  for (std::size_t at = pattern.find("{}"); at != std::string_view::npos; at = pattern.find("{}")) {
    out += pattern.substr(0, at);
    out += part;
    pattern.remove_prefix(at + 2);
  }
  out += pattern;
  return out;
}

bool wellFormedUtf8(std::string_view text) {
  bool good = true;
  batch::forEachCharacter(text, [&](std::string_view, bool wellFormed) { good &= wellFormed; });
  return good;
}

TEST(Texts, EveryEntryInBothLanguagesAndReachable) {
  std::size_t count = 0;
  const batch::TextPair* table = batch::textTable(count);
  ASSERT_GT(count, 0u);
  std::set<std::string_view> englishSeen;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view english = table[i].english, polish = table[i].polish;
    SCOPED_TRACE(std::string(english));
    EXPECT_FALSE(english.empty());
    EXPECT_FALSE(polish.empty());
    EXPECT_NE(english, polish);
    EXPECT_TRUE(wellFormedUtf8(polish));
    EXPECT_TRUE(englishSeen.insert(english).second) << "twice in the table";
    // The Polish text takes over every part, in the same number.
    EXPECT_EQ(partsIn(english), partsIn(polish));
    // No earlier, more general entry takes the text: it comes out as its own Polish.
    EXPECT_EQ(localizedIn(filledWith(english, "F-1"), Language::Polish), filledWith(polish, "F-1"));
    EXPECT_EQ(localizedIn(filledWith(english, "F-1"), Language::English),
              filledWith(english, "F-1"));
  }
}

struct TranslationCase {
  const char* what;
  std::string english;
  std::string polish;
};

TEST(Texts, PartsOfAMessageKeptWhole) {
  const TranslationCase cases[] = {
      {"a field with the pattern's own separator", "not a number: a: b", "to nie liczba: a: b"},
      {"a file name with a colon and the system's text",
       "cannot read C:\\x: y.txt: No such file or directory",
       "nie mo\u017cna odczyta\u0107 C:\\x: y.txt: No such file or directory"},
      {"an empty part", "missing field: ", "brak pola: "},
      {"braces in a field", "unknown point: {}", "nieznany punkt: {}"},
      {"a field that is itself a known text", "unknown point: line too long",
       "nieznany punkt: line too long"},
      {"weak for the angle and the check",
       "weak: angle at P 190.0000 gon; check difference 2399.2 mm",
       "s\u0142aby: k\u0105t przy P 190.0000 gon; r\u00f3\u017cnica kontrolna 2399.2 mm"},
      {"weak for a reason not in the table", "weak: something new", "s\u0142aby: something new"},
      {"not in the table: English, whole", "something new: 5", "something new: 5"},
      {"a known text with more after it is another text", "too many fields!", "too many fields!"},
      {"a known text inside another", "x too many fields", "x too many fields"},
      {"the summary", "3 rows read, 1 points computed, 0 weak, 2 failed",
       "wiersze wczytane: 3, punkty obliczone: 1, s\u0142abe: 0, nieudane: 2"},
  };
  for (const TranslationCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(localizedIn(c.english, Language::Polish), c.polish);
    EXPECT_EQ(localizedIn(c.english, Language::English), c.english);
  }
}

// The real program, with one row that fails, under the locale variables of a case.
struct EnvironmentCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> environment;
  std::vector<std::string> arguments;
  bool polish;
};

constexpr char ENGLISH_ERR[] =
    "rows.txt:1: 1: not a number: x\n"
    "wciecie-batch: 1 rows read, 0 points computed, 0 weak, 1 failed\n";
constexpr char POLISH_ERR[] =
    "rows.txt:1: 1: to nie liczba: x\n"
    "wciecie-batch: wiersze wczytane: 1, punkty obliczone: 0, s\u0142abe: 0, nieudane: 1\n";

TEST(Texts, LanguageOfTheEnvironmentAndLang) {
  const EnvironmentCase cases[] = {
      {"LANG=C, the tests' own start", {}, {}, false},
      {"LC_ALL Polish", {{"LC_ALL", "pl_PL.UTF-8"}}, {}, true},
      {"LC_ALL=C over a Polish LANG", {{"LC_ALL", "C"}, {"LANG", "pl_PL"}}, {}, false},
      {"LC_ALL English over Polish LC_MESSAGES",
       {{"LC_ALL", "en_GB.UTF-8"}, {"LC_MESSAGES", "pl_PL.UTF-8"}},
       {},
       false},
      {"LC_MESSAGES Polish over an English LANG",
       {{"LC_MESSAGES", "pl"}, {"LANG", "en_US.UTF-8"}},
       {},
       true},
      {"an empty LC_ALL counts as unset",
       {{"LC_ALL", ""}, {"LC_MESSAGES", "pl_PL"}, {"LANG", "C"}},
       {},
       true},
      {"LANG alone", {{"LANG", "pl_PL.UTF-8"}}, {}, true},
      {"a locale merely containing pl", {{"LANG", "en_PL.UTF-8"}}, {}, false},
      {"--lang en over a Polish environment", {{"LC_ALL", "pl_PL.UTF-8"}}, {"--lang", "en"}, false},
      {"--lang=pl over an English environment", {{"LC_ALL", "C"}}, {"--lang=pl"}, true},
      {"the last --lang counts", {}, {"--lang", "pl", "--lang", "en"}, false},
  };
  batch_test::WorkFolder work;
  batch_test::writeFile(work.path() / "rows.txt", "1 x 0 100 0 50 50\n");
  for (const EnvironmentCase& c : cases) {
    SCOPED_TRACE(c.what);
    batch_test::Surroundings surroundings;
    surroundings.environment = c.environment;
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("rows.txt");
    const batch_test::RunResult result =
        batch_test::runBatch(work.path(), arguments, "", surroundings);
    EXPECT_EQ(result.err, c.polish ? POLISH_ERR : ENGLISH_ERR);
    EXPECT_EQ(result.exitCode, 1);
  }
}

// --lang is read before the other options: a usage error anywhere on the command
// line is in the language it names.
TEST(Texts, UsageErrorInTheLanguageOfALaterLang) {
  batch_test::WorkFolder work;
  batch_test::Surroundings polish;
  polish.environment = {{"LC_ALL", "pl_PL.UTF-8"}};
  batch_test::RunResult result =
      batch_test::runBatch(work.path(), {"--bogus", "--lang", "en"}, "", polish);
  EXPECT_EQ(result.err, "wciecie-batch: unknown option --bogus (try --help)\n");
  EXPECT_EQ(result.exitCode, 2);
  result = batch_test::runBatch(work.path(), {"--decimals", "99", "--lang=pl"});
  EXPECT_EQ(result.err,
            "wciecie-batch: z\u0142a warto\u015b\u0107 --decimals: 99 (zobacz --help)\n");
  EXPECT_EQ(result.exitCode, 2);
}

}  // namespace
