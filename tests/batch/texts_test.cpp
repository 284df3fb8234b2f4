// The messages' two languages: the catalogue of texts in-process (every code in both
// languages, its arguments in place, arguments never translated), then the real
// program choosing its language from the environment and --lang.
#include "app/batch/core/texts.h"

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
using batch::render;
using batch::Text;
using batch::TextCode;

// Counts the "{}" pairs without overlap, so "{}{}" gives 2 and "{ }" or an empty text gives 0. The
// catalogue test uses the count to compare the two languages and to decide how many arguments to
// supply.
std::size_t placeholdersIn(std::string_view text) {
  std::size_t count = 0;
  // The search resumes two characters on, past the pair just found. At the very end of the text
  // that position equals its size, where find simply reports npos.
  for (std::size_t at = text.find("{}"); at != std::string_view::npos; at = text.find("{}", at + 2))
    ++count;
  return count;
}

// `pattern` with its "{}" replaced by `parts` in order.
std::string filledWith(std::string_view pattern, const std::vector<std::string>& parts) {
  std::string out;
  std::size_t next = 0;
  // Each search starts at the front again because the loop has cut off what was already copied.
  // The parts go into `out`, which is never searched, so a part that is itself "{}" stays in the
  // result and does not use up the next part.
  for (std::size_t at = pattern.find("{}"); at != std::string_view::npos; at = pattern.find("{}")) {
    out += pattern.substr(0, at);
    // Throws std::out_of_range when the pattern has more placeholders than there are parts, which
    // fails the test instead of reading past the vector.
    out += parts.at(next++);
    pattern.remove_prefix(at + 2);
  }
  out += pattern;
  return out;
}

// The conversions of a format of snprintf, in order: "%llu", "%3.0f", "%%", ...
std::vector<std::string> conversionsIn(std::string_view format) {
  std::vector<std::string> found;
  for (std::size_t at = format.find('%'); at != std::string_view::npos; at = format.find('%', at)) {
    // The search starts after the '%', so that "%%" ends at its second sign. Length letters are
    // not in the set: in "%llu" both l's are passed over and the u ends it. For "%3.0f" found at
    // 0, `end` is 4 and the piece taken is 5 characters long.
    const std::size_t end = format.find_first_of("%diouxXeEfgGcsp", at + 1);
    found.emplace_back(format.substr(at, end + 1 - at));
    at = end + 1;
  }
  return found;
}

bool wellFormedUtf8(std::string_view text) {
  bool good = true;
  // The &= only ever turns `good` off, so one ill-formed piece decides the result even when
  // well-formed characters follow it.
  batch::forEachCharacter(text, [&](std::string_view, bool wellFormed) { good &= wellFormed; });
  return good;
}

// Every code from the first text on: once in the catalogue, in both languages with
// the same arguments, each argument in its place and taken as it is.
TEST(Texts, EveryCodeInBothLanguagesWithItsArguments) {
  const auto catalogue = batch::textCatalogue();
  // Codes placed before NotANumber in the enumeration have no catalogue entry, hence the
  // subtraction. Being an ASSERT, a wrong size stops the test before the loop compares entries
  // with codes by position.
  ASSERT_EQ(catalogue.size(), static_cast<std::size_t>(TextCode::Count) -
                                  static_cast<std::size_t>(TextCode::NotANumber));
  std::set<std::string_view> englishSeen;
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const batch::CatalogueEntry& entry = catalogue[i];
    const std::string_view english = entry.english, polish = entry.polish;
    SCOPED_TRACE(std::string(english));
    // Entry i must hold the code NotANumber + i, so the catalogue has to keep the order of the
    // enumeration. A new code goes into the same position in both.
    EXPECT_EQ(static_cast<std::size_t>(entry.code),
              static_cast<std::size_t>(TextCode::NotANumber) + i);
    EXPECT_FALSE(english.empty());
    EXPECT_NE(english, polish);
    EXPECT_TRUE(wellFormedUtf8(polish));
    // insert reports false in `second` when the English text is already in the set, which is how a
    // text shared by two codes is found.
    EXPECT_TRUE(englishSeen.insert(english).second) << "two codes for one text";
    EXPECT_EQ(batch::textTemplate(entry.code, Language::English), english);
    EXPECT_EQ(batch::textTemplate(entry.code, Language::Polish), polish);
    const std::size_t count = placeholdersIn(english);
    EXPECT_EQ(placeholdersIn(polish), count);
    // EXPECT records a failure but does not leave the loop body. This skips the remaining
    // comparisons, which assume one argument list fits both languages, and goes on to the next
    // entry.
    if (placeholdersIn(polish) != count) continue;
    // The progress line's formats take their figures from snprintf: both languages
    // need the same conversions in the same order.
    EXPECT_EQ(conversionsIn(polish), conversionsIn(english));

    // Arguments that are themselves placeholders or known texts stay as they are.
    const std::vector<std::string> parts = {"{}", "line too long", "F-3", "standard output"};
    Text text(entry.code);
    // Only the first `count` parts are used. A text with more than four placeholders makes at()
    // throw, so adding one means adding to `parts` as well.
    for (std::size_t k = 0; k < count; ++k) text.args.push_back(batch::verbatim(parts.at(k)));
    EXPECT_EQ(render(text, Language::English), filledWith(english, parts));
    EXPECT_EQ(render(text, Language::Polish), filledWith(polish, parts));
    // A single argument made from a string is held apart from the others (a row's
    // field costs no allocation of its own): it renders the same.
    if (count == 1) {
      const Text single(entry.code, parts[0]);
      // An empty `args` shows that the string went to the separate place; the two renderings after
      // it show that it is still found there.
      EXPECT_TRUE(single.args.empty());
      EXPECT_EQ(render(single, Language::English), filledWith(english, parts));
      EXPECT_EQ(render(single, Language::Polish), filledWith(polish, parts));
    }
  }
}

// One text with its exact rendering in each language; `what` names the case in the trace of a
// failure.
struct RenderCase {
  const char* what;
  Text text;
  std::string english;
  std::string polish;
};

TEST(Texts, ArgumentsAreNeverTranslated) {
  // Exactly what the English summary gives for the counts 1, 0, 0 and 1. As an argument it must
  // come out in English even within a Polish message, which a translation working on finished text
  // would not manage.
  const std::string summaryLike = "1 rows read, 0 points computed, 0 weak, 1 failed";
  // The kind of argument decides: a string is copied as it is, while a TextCode or a nested Text
  // is rendered in the chosen language. So "standard output" given as a string stays English in
  // the Polish text, but TextCode::StandardOutput becomes "standardowe wyjście".
  const RenderCase cases[] = {
      {"no text", Text(), "", ""},
      {"a field with the template's own separator", Text(TextCode::NotANumber, "a: b"),
       "not a number: a: b", "to nie liczba: a: b"},
      {"a file name with a colon and the system's text",
       Text(TextCode::CannotRead, "C:\\x: y.txt", "No such file or directory"),
       "cannot read C:\\x: y.txt: No such file or directory",
       "nie mo\u017cna odczyta\u0107 C:\\x: y.txt: No such file or directory"},
      {"an empty field", Text(TextCode::MissingField, ""), "missing field: ", "brak pola: "},
      {"braces in a field", Text(TextCode::UnknownPoint, "{}"), "unknown point: {}",
       "nieznany punkt: {}"},
      {"a point number that is a known text", Text(TextCode::UnknownPoint, "line too long"),
       "unknown point: line too long", "nieznany punkt: line too long"},
      {"a field that is a whole word of the catalogue",
       Text(TextCode::NotANumber, "standard output"), "not a number: standard output",
       "to nie liczba: standard output"},
      {"a value shaped like the summary", Text(TextCode::BadValue, "--format", summaryLike),
       "bad value for --format: " + summaryLike,
       "z\u0142a warto\u015b\u0107 --format: " + summaryLike},
      {"an option shaped like the summary",
       Text(TextCode::UnknownOption, "--x rows read, y points computed, z weak, w failed"),
       "unknown option --x rows read, y points computed, z weak, w failed",
       "nieznana opcja --x rows read, y points computed, z weak, w failed"},
      {"a file named like the summary, nested",
       Text(TextCode::CannotWrite, summaryLike, Text(TextCode::ItIsTheInput, summaryLike)),
       "cannot write " + summaryLike + ": it is the input " + summaryLike,
       "nie mo\u017cna zapisa\u0107 " + summaryLike + ": to jest wej\u015bcie " + summaryLike},
      {"standard output with the system's text",
       Text(TextCode::CannotWrite, TextCode::StandardOutput, "Broken pipe"),
       "cannot write standard output: Broken pipe",
       "nie mo\u017cna zapisa\u0107 standardowe wyj\u015bcie: Broken pipe"},
      {"weak for the angle alone", Text(TextCode::Weak, Text(TextCode::WeakAngle, "190.0000 gon")),
       "weak: angle at P 190.0000 gon", "s\u0142aby: k\u0105t przy P 190.0000 gon"},
      {"a check beyond --max-diff", Text(TextCode::CheckBeyond, "50.0000001", "50"),
       "check difference 50.0000001 mm beyond 50 mm",
       "r\u00f3\u017cnica kontrolna 50.0000001 mm przekracza 50 mm"},
      {"a station whose check failed", Text(TextCode::FailedCheckUsed, "201"),
       "point 201 failed: check difference", "punkt 201 nieudany: r\u00f3\u017cnica kontrolna"},
      {"a point list's number again",
       Text(TextCode::DefinedTwiceInList, "1002", "points.csv:3", "19"),
       "point 1002 defined twice (first at points.csv:3, 19 mm apart)",
       "punkt 1002 okre\u015blony dwa razy (pierwszy raz w points.csv:3, w "
       "odleg\u0142o\u015bci 19 mm)"},
      {"the summary", Text(TextCode::Summary, "3", "1", "0", "2"),
       "3 rows read, 1 points computed, 0 weak, 2 failed",
       "wiersze wczytane: 3, punkty obliczone: 1, s\u0142abe: 0, nieudane: 2"},
  };
  for (const RenderCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(render(c.text, Language::English), c.english);
    EXPECT_EQ(render(c.text, Language::Polish), c.polish);
    // Appending leaves what stood before.
    std::string out = "x: ";
    batch::appendText(out, c.text, Language::Polish);
    EXPECT_EQ(out, "x: " + c.polish);
  }
}

// A cleared text is no text, whatever it held; the row that held it is empty again.
TEST(Texts, ClearedTextIsEmpty) {
  // Holds both a string and a nested Text, so that clearing has more than one kind of argument to
  // remove.
  Text text(TextCode::CannotWrite, "out.txt", Text(TextCode::ErrorNumber, "5"));
  ASSERT_FALSE(text.empty());
  text.clear();
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(text, Text());
  EXPECT_EQ(render(text, Language::Polish), "");
}

// The real program, with one row that fails, under the locale variables of a case.
struct EnvironmentCase {
  const char* what;
  // Names and values of variables for the child program. With none listed, it runs under the
  // tests' usual LANG=C.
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
  // The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides, and --lang
  // overrides them all. With LC_ALL empty, LC_MESSAGES=pl_PL and LANG=C, the second one decides
  // and the output is Polish. What counts is the language at the start of the value: en_PL is
  // English.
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
  // The x stands where a number is expected, so every run prints a row's message as well as the
  // summary, and both can be checked for language.
  batch_test::writeFile(work.path() / "rows.txt", "1 x 0 100 0 50 50\n");
  for (const EnvironmentCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so that no variable of an earlier case reaches the next run.
    batch_test::Surroundings surroundings;
    surroundings.environment = c.environment;
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("rows.txt");
    const batch_test::RunResult result =
        batch_test::runBatch(work.path(), arguments, "", surroundings);
    EXPECT_EQ(result.err, c.polish ? POLISH_ERR : ENGLISH_ERR);
    // A failed row gives exit code 1 whatever the language; the usage errors in the next test give
    // 2.
    EXPECT_EQ(result.exitCode, 1);
  }
}

// --lang is read before the other options: a usage error anywhere on the command
// line is in the language it names.
TEST(Texts, UsageErrorInTheLanguageOfALaterLang) {
  // No input file is written here: both runs end at their options.
  batch_test::WorkFolder work;
  batch_test::Surroundings polish;
  polish.environment = {{"LC_ALL", "pl_PL.UTF-8"}};
  batch_test::RunResult result =
      batch_test::runBatch(work.path(), {"--bogus", "--lang", "en"}, "", polish);
  // English although the environment is Polish and the unknown option stands before --lang, so the
  // language was settled before the error was reported.
  EXPECT_EQ(result.err, "wciecie-batch: unknown option --bogus (try --help)\n");
  EXPECT_EQ(result.exitCode, 2);
  // The opposite direction: no Polish variables are passed, and the bad value again comes before
  // the --lang that sets the language of its message.
  result = batch_test::runBatch(work.path(), {"--decimals", "99", "--lang=pl"});
  EXPECT_EQ(result.err,
            "wciecie-batch: z\u0142a warto\u015b\u0107 --decimals: 99 (zobacz --help)\n");
  EXPECT_EQ(result.exitCode, 2);
}

}  // namespace
