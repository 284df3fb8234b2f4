#include "app/batch/core/options.h"

#include <getopt.h>

#include <cstring>

#include "app/batch/core/quoted_text.h"
#include "app/batch/core/translations.h"

namespace batch {

namespace {

enum LongOnly : int {
  OPT_POINTS = 256,
  OPT_FORMAT,
  OPT_DECIMALS,
  OPT_SEPARATOR,
  OPT_MAX_DIFF,
  OPT_MIN_ANGLE,
  OPT_SIGMA_ANGLE,
  OPT_JOBS,
  OPT_DECIMAL_COMMA,
  OPT_COLUMNS,
  OPT_CRS,
  OPT_ANGLES,
  OPT_LANG,
};

const option LONG_OPTIONS[] = {
    {"points", required_argument, nullptr, OPT_POINTS},
    {"output", required_argument, nullptr, 'o'},
    {"format", required_argument, nullptr, OPT_FORMAT},
    {"decimals", required_argument, nullptr, OPT_DECIMALS},
    {"separator", required_argument, nullptr, OPT_SEPARATOR},
    {"max-diff", required_argument, nullptr, OPT_MAX_DIFF},
    {"min-angle", required_argument, nullptr, OPT_MIN_ANGLE},
    {"sigma-angle", required_argument, nullptr, OPT_SIGMA_ANGLE},
    {"jobs", required_argument, nullptr, OPT_JOBS},
    {"decimal-comma", no_argument, nullptr, OPT_DECIMAL_COMMA},
    {"columns", required_argument, nullptr, OPT_COLUMNS},
    {"crs", required_argument, nullptr, OPT_CRS},
    {"angles", required_argument, nullptr, OPT_ANGLES},
    {"lang", required_argument, nullptr, OPT_LANG},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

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

// A number of the rows' own grammar within [low, high].
bool readFigure(const char* text, double low, double high, double& value) {
  const NumberRead read = readNumber(text, false);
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
  if (!options.crs.empty() && options.format != Format::GeoJson) problem = TextCode::CrsMisplaced;
  return problem.empty();
}

// An angle of the options in the unit of --angles, in grads within [low, high].
bool readAngleFigure(const char* text, AngleUnit unit, double low, double high, double& gon) {
  const NumberRead read = readAngle(text, false, unit);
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

}  // namespace

bool parseOptions(int argc, char** argv, Options& options, Text& problem) {
  opterr = 0;
  optind = 0;  // 0: getopt starts afresh, whatever an earlier parse left behind
  int index = -1;
  // Read after the others, in the unit of --angles wherever it stands.
  const char* minAngle = nullptr;
  const char* sigmaAngle = nullptr;
  const char* columns = nullptr;  // named in the unit of --angles, wherever that stands
  for (;;) {
    index = -1;
    const int c = getopt_long(argc, argv, ":o:qhV", LONG_OPTIONS, &index);
    if (c == -1) break;
    const std::string given = index >= 0 ? std::string("--") + LONG_OPTIONS[index].name
                                         : std::string("-") + static_cast<char>(c);
    const auto bad = [&] {
      problem = Text(TextCode::BadValue, given, optarg);
      return false;
    };
    switch (c) {
      case OPT_POINTS:
        options.pointsFiles.push_back(optarg);
        break;
      case 'o':
        options.outputFile = optarg;
        if (options.outputFile.empty()) return bad();
        break;
      case OPT_FORMAT:
        if (std::strcmp(optarg, "list") == 0)
          options.format = Format::List;
        else if (std::strcmp(optarg, "csv") == 0)
          options.format = Format::Csv;
        else if (std::strcmp(optarg, "tsv") == 0)
          options.format = Format::Tsv;
        else if (std::strcmp(optarg, "dxf") == 0)
          options.format = Format::Dxf;
        else if (std::strcmp(optarg, "geojson") == 0)
          options.format = Format::GeoJson;
        else if (std::strcmp(optarg, "html") == 0)
          options.format = Format::Html;
        else
          return bad();
        break;
      case OPT_DECIMALS:
        if (!readInteger(optarg, 0, 9, options.decimals)) return bad();
        break;
      case OPT_SEPARATOR:
        if (std::strcmp(optarg, ";") == 0 || std::strcmp(optarg, "semicolon") == 0)
          options.separator = Separator::Semicolon;
        else if (std::strcmp(optarg, ",") == 0 || std::strcmp(optarg, "comma") == 0)
          options.separator = Separator::Comma;
        else if (std::strcmp(optarg, "tab") == 0)
          options.separator = Separator::Tab;
        else if (std::strcmp(optarg, "space") == 0)
          options.separator = Separator::Blank;
        else
          return bad();
        break;
      case OPT_MAX_DIFF:
        if (!readFigure(optarg, 0, 1e9, options.quality.maxDiffM)) return bad();
        break;
      case OPT_MIN_ANGLE:
        minAngle = optarg;
        break;
      case OPT_SIGMA_ANGLE:
        sigmaAngle = optarg;
        break;
      case OPT_LANG:
        if (!languageNamed(optarg, options.language)) return bad();
        options.hasLanguage = true;
        break;
      case OPT_ANGLES:
        if (!angleUnitNamed(optarg, options.quality.angles)) return bad();
        break;
      case OPT_JOBS:
        if (!readInteger(optarg, 1, 256, options.jobs)) return bad();
        break;
      case OPT_DECIMAL_COMMA:
        options.decimalComma = true;
        break;
      case OPT_COLUMNS:
        columns = optarg;
        break;
      case OPT_CRS:
        if (!readCrs(optarg)) return bad();
        options.crs = optarg;
        break;
      case 'q':
        options.quiet = true;
        break;
      case 'h':
        options.help = true;
        break;
      case 'V':
        options.version = true;
        break;
      case ':':
        problem = Text(TextCode::NeedsValue, optionName(argv[optind - 1]));
        return false;
      default:
        // An unknown option: getopt names a short one in optopt; a long one is the
        // argument it stopped at.
        if (optopt)
          problem = Text(TextCode::UnknownOption, std::string("-") + static_cast<char>(optopt));
        else
          problem = Text(TextCode::UnknownOption, optionName(argv[optind - 1]));
        return false;
    }
  }
  const AngleUnit unit = options.quality.angles;
  if (minAngle && !readAngleFigure(minAngle, unit, 0, 100, options.quality.minAngleGon)) {
    problem = Text(TextCode::BadValue, "--min-angle", minAngle);
    return false;
  }
  if (sigmaAngle) {
    // cc, or arc seconds with degrees; the limit is in the unit given.
    double sigma = 0;
    if (!readFigure(sigmaAngle, 0, 1e9, sigma)) {
      problem = Text(TextCode::BadValue, "--sigma-angle", sigmaAngle);
      return false;
    }
    options.quality.sigmaDefaultCc = unit == AngleUnit::Gon ? sigma : secondsToCc(sigma);
    options.quality.hasSigmaDefault = true;
  }
  if (columns && !readColumns(columns, unit, options.columns)) {
    problem = Text(TextCode::BadValue, "--columns", columns);
    return false;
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
  constexpr std::string_view LANG = "--lang";
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    Language named;
    if (argument == LANG && i + 1 < argc) {
      if (languageNamed(argv[++i], named)) chosen = named;
    } else if (argument.starts_with(LANG) && argument.size() > LANG.size() &&
               argument[LANG.size()] == '=') {
      if (languageNamed(argument.substr(LANG.size() + 1), named)) chosen = named;
    }
  }
  return chosen;
}

std::string helpText() {
  return localized(HELP_TEXT);
}

}  // namespace batch
