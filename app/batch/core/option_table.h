// The options of wciecie-batch, each stated once: its names, the value it takes and
// how that value is read, what it sets, and its text in --help in English and Polish.
// The parser reads the table (getopt_long's arrays are made from it), and --help is
// rendered from it between two fixed texts.
#pragma once

#include <getopt.h>

#include <span>
#include <string_view>
#include <vector>

#include "app/batch/core/run_options.h"
#include "app/batch/core/translations.h"

namespace batch {

// What an option's value is, and so how it is read and checked.
enum class ValueKind {
  None,     // the option takes no value
  Text,     // any text, kept as it is
  Name,     // a name, not empty
  Whole,    // digits alone, a whole number within [low, high]
  Figure,   // a number of the rows' own grammar within [low, high]
  Angle,    // an angle of the rows' grammar in the unit of --angles, in grads within
            // [low, high]
  Word,     // one of the option's words, exactly
  Columns,  // names of the table's columns as its header has them (the angles' in the
            // unit of --angles), separated by commas, each at most once
  Crs,      // "EPSG:" and a code of 1 to 6 digits, not all zeros
  Scale,    // a plan's scale: N or 1:N, N a whole number within [low, high]
};

// A word an option takes and what it stands for (an enumerator, as int).
struct OptionWord {
  const char* word;
  int value;
  bool alias = false;  // another spelling of a word --help names
};

// An option's value as read: the part its kind gives.
struct OptionValue {
  std::string_view text;     // as given
  int whole = 0;             // Whole
  double number = 0;         // Figure; Angle, in grads
  int word = 0;              // Word: the word's value
  std::vector<int> columns;  // Columns
};

struct OptionEntry {
  const char* name;     // the long name, without "--"
  char letter = 0;      // the short name, or 0
  TextPair argument{};  // the value's name in --help; none with ValueKind::None
  ValueKind kind = ValueKind::None;
  double low = 0;  // Whole, Figure, Angle: the values taken
  double high = 0;
  std::span<const OptionWord> words{};  // Word
  // 0: read where it stands. n > 0: kept until every option is read, then read n-th
  // among these, so that it is taken in the unit of --angles wherever that stands;
  // their problems are reported in this order.
  int late = 0;
  void (*set)(Options& options, const OptionValue& value) = nullptr;
  TextPair help{};  // the text in --help, its lines broken by '\n'
};

// Every option, in the order of --help.
std::span<const OptionEntry> optionTable();

// The option of that long name; null for none.
const OptionEntry* optionNamed(std::string_view name);

// The texts of --help before the options' lines and after them.
extern const TextPair HELP_HEAD;
extern const TextPair HELP_FOOT;

// getopt_long's arrays, made from the table: the long options, one for each entry in
// its order and the zero entry after them; the short ones, after a ':' that has a
// missing value reported apart from an unknown option.
const option* getoptLongOptions();
const char* getoptShortOptions();

// The entry of the option getopt_long returned `c` for; null for anything else.
const OptionEntry* optionOfGetopt(int c);

}  // namespace batch
