#include "app/batch/core/options.h"

#include <getopt.h>

#include <algorithm>
#include <climits>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "app/batch/core/option_table.h"
#include "app/batch/core/quoted_text.h"
#include "app/batch/core/translations.h"

namespace batch {

namespace {

// A whole non-negative integer within [low, high].
bool readInteger(const char* text, int low, int high, int& value) {
  if (!*text) return false;
  long long v = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
    if (v > high) return false;
  }
  if (v < low) return false;
  value = static_cast<int>(v);
  return true;
}

// A number of the rows' own grammar within [low, high]. A decimal comma is read as
// a point, as in the files: an office that writes 0,005 there writes it here too.
bool readFigure(const char* text, double low, double high, double& value) {
  const NumberRead read = readNumber(text, true);
  if (read.status != NumberStatus::Ok || !(read.value >= low && read.value <= high)) return false;
  value = read.value;
  return true;
}

// Names of the table's columns, separated by commas, each at most once.
bool readColumns(std::string_view text, AngleUnit unit, std::vector<int>& columns) {
  columns.clear();
  for (;;) {
    const std::size_t comma = text.find(',');
    const int column = tableColumn(text.substr(0, comma), unit);
    if (column < 0) return false;
    for (int taken : columns)
      if (taken == column) return false;
    columns.push_back(column);
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

// EPSG: and a code of 1 to 6 digits, not all zeros.
bool readCrs(std::string_view text) {
  constexpr std::string_view PREFIX = "EPSG:";
  if (text.substr(0, PREFIX.size()) != PREFIX) return false;
  const std::string_view code = text.substr(PREFIX.size());
  if (code.empty() || code.size() > 6 || code.find_first_not_of("0123456789") != code.npos)
    return false;
  return code.find_first_not_of('0') != code.npos;
}

// The options that shape one output form only; with another form they are a usage
// error rather than silently without effect.
bool checkFormOptions(const Options& options, Text& problem) {
  const bool table = options.format == Format::Csv || options.format == Format::Tsv;
  if (options.decimalComma && !table) problem = TextCode::DecimalCommaMisplaced;
  if (!options.columns.empty() && !table) problem = TextCode::ColumnsMisplaced;
  if (!options.crs.empty() && options.format != Format::GeoJson && options.format != Format::Html)
    problem = TextCode::CrsMisplaced;
  for (const auto& [given, name] :
       {std::pair{&options.title, "--title"}, std::pair{&options.contractor, "--contractor"},
        std::pair{&options.job, "--registration"}})
    if (!given->empty() && options.format != Format::Html)
      problem = Text(TextCode::ReportOptionMisplaced, name);
  // The combined list names the stations of the rows: inline rows have none.
  if (options.combined && options.format == Format::Html) problem = TextCode::CombinedMisplaced;
  if (options.combined && options.pointsFiles.empty()) problem = TextCode::CombinedNeedsPoints;
  if (options.combined && !options.columns.empty()) problem = TextCode::ColumnsWithCombined;
  if (options.hasOrder && (!options.combined || !(table || options.format == Format::List)))
    problem = TextCode::OrderMisplaced;
  if (options.hasScale && options.format != Format::Dxf) problem = TextCode::ScaleMisplaced;
  return problem.empty();
}

// An angle of the options in the unit of --angles, in grads within [low, high]; a
// decimal comma as readFigure takes it.
bool readAngleFigure(const char* text, AngleUnit unit, double low, double high, double& gon) {
  const NumberRead read = readAngle(text, true, unit);
  if (read.status != NumberStatus::Ok || !(read.value >= low && read.value <= high)) return false;
  gon = read.value;
  return true;
}

std::string optionName(const char* argument) {
  std::string name = argument;
  const std::size_t equals = name.find('=');
  if (equals != std::string::npos) name.resize(equals);
  return name;
}

// The entry a long option's argument names, as getopt finds it: the whole name, or
// the one name it begins.
const OptionEntry* longOptionNamed(std::string_view argument) {
  if (!argument.starts_with("--")) return nullptr;
  const std::string_view name = argument.substr(2, argument.find('=') - 2);
  const OptionEntry* found = nullptr;
  int begun = 0;
  for (const OptionEntry& entry : optionTable()) {
    const std::string_view full = entry.name;
    if (full == name) return &entry;
    if (!name.empty() && full.starts_with(name)) {
      found = &entry;
      ++begun;
    }
  }
  return begun == 1 ? found : nullptr;
}

// A known long option that takes no value given one (--quiet=1): named as that. The
// getopts of the C libraries say it differently (glibc names a letter or nothing,
// mingw-w64 says a value is missing), so the argument itself is read.
bool givenUnwantedValue(const char* argument, Text& problem) {
  const std::string_view text = argument;
  if (text.find('=') == std::string_view::npos) return false;
  const OptionEntry* entry = longOptionNamed(text);
  if (!entry || entry->kind != ValueKind::None) return false;
  problem = Text(TextCode::TakesNoValue, "--" + std::string(entry->name));
  return true;
}

// One of the option's words, exactly.
bool readWord(const OptionEntry& entry, std::string_view text, int& value) {
  for (const OptionWord& word : entry.words)
    if (text == word.word) {
      value = word.value;
      return true;
    }
  return false;
}

// The value of `entry` as its kind reads it; `unit` is that of --angles.
bool readValue(const OptionEntry& entry, const char* text, AngleUnit unit, OptionValue& value) {
  value.text = text ? text : "";
  switch (entry.kind) {
    case ValueKind::None:
    case ValueKind::Text:
      return true;
    case ValueKind::Name:
      return !value.text.empty();
    case ValueKind::Whole:
      return readInteger(text, static_cast<int>(entry.low), static_cast<int>(entry.high),
                         value.whole);
    case ValueKind::Figure:
      return readFigure(text, entry.low, entry.high, value.number);
    case ValueKind::Angle:
      return readAngleFigure(text, unit, entry.low, entry.high, value.number);
    case ValueKind::Word:
      return readWord(entry, value.text, value.word);
    case ValueKind::Columns:
      return readColumns(value.text, unit, value.columns);
    case ValueKind::Crs:
      return readCrs(value.text);
    case ValueKind::Scale: {
      // As a plan's title block writes it (1:500), or the denominator alone.
      const bool ratio = value.text.starts_with("1:");
      return readInteger(text + (ratio ? 2 : 0), static_cast<int>(entry.low),
                         static_cast<int>(entry.high), value.whole);
    }
  }
  return false;
}

// The characters of a UTF-8 text: its bytes but the continuation bytes.
std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The column of --help where the options' texts start, and the least room between
// an option's names and its text.
constexpr std::size_t HELP_COLUMN = 21;
constexpr std::size_t HELP_GAP = 2;

}  // namespace

bool parseOptions(int argc, char** argv, Options& options, Text& problem) {
  opterr = 0;
  optind = 0;  // 0: getopt starts afresh, whatever an earlier parse left behind
  const std::span<const OptionEntry> table = optionTable();
  const option* const longOptions = getoptLongOptions();
  int index = -1;
  // The values of the late options, by entry: read after the others, in the unit of
  // --angles wherever it stands. The last one given counts.
  std::vector<const char*> lateValues(table.size(), nullptr);
  const auto lateValue = [&](const OptionEntry& entry) -> const char*& {
    return lateValues[static_cast<std::size_t>(&entry - table.data())];
  };
  for (;;) {
    index = -1;
    const int c = getopt_long(argc, argv, getoptShortOptions(), longOptions, &index);
    if (c == -1) break;
    const std::string given = index >= 0 ? std::string("--") + longOptions[index].name
                                         : std::string("-") + static_cast<char>(c);
    const auto bad = [&] {
      problem = Text(TextCode::BadValue, given, optarg);
      return false;
    };
    if ((c == ':' || c == '?') && givenUnwantedValue(argv[optind - 1], problem)) return false;
    if (c == ':') {
      problem = Text(TextCode::NeedsValue, optionName(argv[optind - 1]));
      return false;
    }
    const OptionEntry* entry = optionOfGetopt(c);
    if (!entry) {
      // An unknown option: getopt names a short one in optopt; a long one (optopt 0) is
      // the argument it stopped at.
      if (optopt > 0 && optopt <= UCHAR_MAX)
        problem = Text(TextCode::UnknownOption, std::string("-") + static_cast<char>(optopt));
      else
        problem = Text(TextCode::UnknownOption, optionName(argv[optind - 1]));
      return false;
    }
    if (entry->late) {
      lateValue(*entry) = optarg;
      continue;
    }
    OptionValue value;
    if (!readValue(*entry, optarg, options.quality.angles, value)) return bad();
    entry->set(options, value);
  }
  std::vector<const OptionEntry*> late;
  for (const OptionEntry& entry : table)
    if (lateValue(entry)) late.push_back(&entry);
  std::sort(late.begin(), late.end(),
            [](const OptionEntry* a, const OptionEntry* b) { return a->late < b->late; });
  for (const OptionEntry* entry : late) {
    const char* text = lateValue(*entry);
    OptionValue value;
    if (!readValue(*entry, text, options.quality.angles, value)) {
      problem = Text(TextCode::BadValue, "--" + std::string(entry->name), text);
      return false;
    }
    entry->set(options, value);
  }
  for (int i = optind; i < argc; ++i) options.inputs.push_back(argv[i]);
  return checkFormOptions(options, problem);
}

Text outputName(const Options& options) {
  return options.outputFile.empty() ? Text(TextCode::StandardOutput)
                                    : verbatim(escapedText(options.outputFile));
}

Language chosenLanguage(int argc, char** argv) {
  Language chosen = languageOfEnvironment();
  const OptionEntry& lang = *optionNamed("lang");
  const std::string longName = std::string("--") + lang.name;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    int named;
    if (argument == longName && i + 1 < argc) {
      if (readWord(lang, argv[++i], named)) chosen = Language(named);
    } else if (argument.starts_with(longName) && argument.size() > longName.size() &&
               argument[longName.size()] == '=') {
      if (readWord(lang, argument.substr(longName.size() + 1), named)) chosen = Language(named);
    }
  }
  return chosen;
}

std::string helpText(Language language) {
  const auto in = [language](const TextPair& text) {
    return std::string_view(language == Language::Polish ? text.polish : text.english);
  };
  std::string help(in(HELP_HEAD));
  for (const OptionEntry& entry : optionTable()) {
    std::string names = "  ";
    if (entry.letter) names += {'-', entry.letter, ',', ' '};
    names += "--";
    names += entry.name;
    if (entry.kind != ValueKind::None) {
      names += ' ';
      names += in(entry.argument);
    }
    help += names;
    // Names too wide for the column have their text start on the next line.
    const std::size_t width = characters(names);
    if (width + HELP_GAP > HELP_COLUMN)
      help += '\n' + std::string(HELP_COLUMN, ' ');
    else
      help.append(HELP_COLUMN - width, ' ');
    // The text keeps its own line breaks; each further line starts at the column.
    std::string_view text = in(entry.help);
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;
         text.remove_prefix(end + 1)) {
      help += text.substr(0, end);
      help += '\n';
      help.append(HELP_COLUMN, ' ');
    }
    help += text;
    help += '\n';
  }
  help += in(HELP_FOOT);
  return help;
}

std::string helpText() {
  return helpText(language());
}

}  // namespace batch
