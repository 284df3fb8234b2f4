/*
 * One constant table drives both the reading of the command line and the text of --help. The two
 * getopt arrays are built from it on their first use. What getopt_long then returns is turned back
 * into a table entry, whose `set` function stores an already read value in Options. Words travel
 * from their tables to the setters as plain ints and are cast back there. A few setters depend on
 * what an earlier option stored, which is what `late` arranges. The table never changes while the
 * program runs, so pointers and spans into it stay valid.
 */
#include "app/batch/core/option_table.h"

#include <string>

#include "app/batch/core/angle_units.h"
#include "app/batch/core/output_style.h"
#include "app/batch/core/row_parser.h"

namespace batch {

namespace {

// The enumerators are stored as int so that one OptionWord type serves every option. The compiler
// therefore cannot check that the `set` of an entry casts back to the same enum as its `words`:
// FORMATS goes with Format(v.word), and a mismatch would silently pick an unrelated enumerator.
constexpr OptionWord FORMATS[] = {
    {"list", int(Format::List)}, {"csv", int(Format::Csv)},         {"tsv", int(Format::Tsv)},
    {"dxf", int(Format::Dxf)},   {"geojson", int(Format::GeoJson)}, {"html", int(Format::Html)},
};

// Two spellings may carry one value: ";" and "semicolon" both give Separator::Semicolon, so the
// setter cannot tell which was typed. Only the second is marked `true`, as the alias. "tab" and
// "space" have no sign as a second spelling.
constexpr OptionWord SEPARATORS[] = {
    {";", int(Separator::Semicolon)}, {"semicolon", int(Separator::Semicolon), true},
    {",", int(Separator::Comma)},     {"comma", int(Separator::Comma), true},
    {"tab", int(Separator::Tab)},     {"space", int(Separator::Blank)},
};

// The hyphenated "utf-8" is the main spelling and "utf8" its alias, while for Windows-1250 the
// short "cp1250" is the main one. The two UTF-16 words name their byte order, and there is no bare
// "utf-16" among them.
constexpr OptionWord ENCODINGS[] = {
    {"utf-8", int(Encoding::Utf8)},         {"utf8", int(Encoding::Utf8), true},
    {"cp1250", int(Encoding::Windows1250)}, {"windows-1250", int(Encoding::Windows1250), true},
    {"utf-16le", int(Encoding::Utf16Le)},   {"utf-16be", int(Encoding::Utf16Be)},
};

// The unit chosen here decides how later values are taken: the setter of --sigma-angle reads it
// back from Options, so --angles must be stored before that setter runs.
constexpr OptionWord ANGLE_UNITS[] = {
    {"gon", int(AngleUnit::Gon)},
    {"deg", int(AngleUnit::Degree)},
    {"dms", int(AngleUnit::Dms)},
};

// These are the words typed after --lang. The texts themselves are held as TextPair, English first
// and Polish second, throughout the table.
constexpr OptionWord LANGUAGES[] = {
    {"en", int(Language::English)},
    {"pl", int(Language::Polish)},
};

// Adding an order takes a word here and a mention in both help texts of --order, which spell the
// words out by hand.
constexpr OptionWord ORDERS[] = {
    {"input", int(ListOrder::Input)},
    {"number", int(ListOrder::Number)},
};

// Shared by --points and --output. Their help lines use the word as well ("into FILE", "do
// PLIKU"), so a new placeholder has to be carried into those sentences.
constexpr TextPair FILE_ARGUMENT = {"FILE", "PLIK"};
constexpr TextPair TEXT_ARGUMENT = {"TEXT", "TEKST"};

// Designated initializers must follow the order of the members of OptionEntry, and a member left
// out keeps its default: no `kind` means no value, no `letter` means long form only. The lambdas
// capture nothing, which lets them become plain function pointers in a constexpr array. Setters
// check nothing, so a value must be read and checked against the entry first. The setter of
// --points appends, while the others overwrite. Defaults and limits quoted in the help are plain
// text: changing `.high = 9` of --decimals means editing "0 to 9" in both languages.
constexpr OptionEntry OPTIONS[] = {
    {
        .name = "points",
        .argument = FILE_ARGUMENT,
        .kind = ValueKind::Text,
        .set = [](Options& o, const OptionValue& v) { o.pointsFiles.emplace_back(v.text); },
        .help = {"known points, one 'nr x y [h] [code]' a line",
                 "punkty znane, po jednym 'nr x y [h] [kod]' w wierszu"},
    },
    {
        .name = "output",
        .letter = 'o',
        .argument = FILE_ARGUMENT,
        .kind = ValueKind::Name,
        .set = [](Options& o, const OptionValue& v) { o.outputFile = v.text; },
        .help = {"write the results into FILE, replaced only at the end",
                 "wyniki do PLIKU, zast\u0119powanego dopiero na ko\u0144cu"},
    },
    {
        .name = "format",
        .argument = {"FORMAT", "FORMAT"},
        .kind = ValueKind::Word,
        .words = FORMATS,
        .set = [](Options& o, const OptionValue& v) { o.format = Format(v.word); },
        .help = {"list (nr X Y, the default), csv or tsv (every figure),\n"
                 "dxf (points and their numbers for CAD), geojson, or html\n"
                 "(a printable report with sketches, written as it goes\n"
                 "like the others; its overview draws the first 1000 points)",
                 "list (nr X Y, domy\u015blny), csv lub tsv (wszystkie liczby),\n"
                 "dxf (punkty i ich numery dla CAD), geojson lub html\n"
                 "(raport do druku ze szkicami, zapisywany na bie\u017c\u0105co\n"
                 "jak inne formaty; szkic przegl\u0105dowy do 1000 punkt\u00f3w)"},
    },
    {
        .name = "decimal-comma",
        .set = [](Options& o, const OptionValue&) { o.decimalComma = true; },
        .help = {"csv: ';' and decimal commas; tsv: decimal commas",
                 "csv: ';' i przecinki dziesi\u0119tne; tsv: przecinki dziesi\u0119tne"},
    },
    {
        .name = "columns",
        .argument = {"NAMES", "NAZWY"},
        .kind = ValueKind::Columns,
        .late = 3,
        .set = [](Options& o, const OptionValue& v) { o.columns = v.columns; },
        .help = {"csv, tsv: the columns, named as in the header, in order",
                 "csv, tsv: kolumny, nazwane jak w nag\u0142\u00f3wku, po kolei"},
    },
    {
        .name = "crs",
        .argument = {"EPSG:NNNN", "EPSG:NNNN"},
        .kind = ValueKind::Crs,
        .set = [](Options& o, const OptionValue& v) { o.crs = v.text; },
        .help = {"geojson, html: the coordinate reference system of X and Y",
                 "geojson, html: uk\u0142ad odniesienia wsp\u00f3\u0142rz\u0119dnych X i Y"},
    },
    // The report's head: who made it, of what, under which job. For --format html
    // only: the other forms have no place for them, and one given there in vain
    // would be lost without a word.
    {
        .name = "title",
        .argument = TEXT_ARGUMENT,
        .kind = ValueKind::Name,
        .set = [](Options& o, const OptionValue& v) { o.title = v.text; },
        .help = {"html: the job's title or object, in the report's head",
                 "html: tytu\u0142 lub obiekt pracy, w nag\u0142\u00f3wku raportu"},
    },
    {
        .name = "contractor",
        .argument = {"WHO", "KTO"},
        .kind = ValueKind::Name,
        .set = [](Options& o, const OptionValue& v) { o.contractor = v.text; },
        .help = {"html: the contractor (the office or the surveyor)",
                 "html: wykonawca (firma lub geodeta)"},
    },
    {
        .name = "registration",
        .argument = {"ID", "ID"},
        .kind = ValueKind::Name,
        .set = [](Options& o, const OptionValue& v) { o.job = v.text; },
        .help = {"html: the job's registration at the records office",
                 "html: numer zg\u0142oszenia pracy w o\u015brodku dokumentacji"},
    },
    {
        .name = "combined-list",
        .set = [](Options& o, const OptionValue&) { o.combined = true; },
        .help = {"with --points: the known points the results use, then the\n"
                 "new ones, as nr x y h code status (a list --points reads);\n"
                 "dxf, geojson: the known points drawn beside the new ones",
                 "z --points: punkty znane u\u017cyte w wynikach, potem nowe,\n"
                 "jako nr x y h code status (wykaz, kt\u00f3ry czyta --points);\n"
                 "dxf, geojson: punkty znane obok nowych"},
    },
    {
        .name = "order",
        .argument = {"ORDER", "KOLEJNO\u015a\u0106"},
        .kind = ValueKind::Word,
        .words = ORDERS,
        .set =
            [](Options& o, const OptionValue& v) {
              o.order = ListOrder(v.word);
              // Keeps an explicit `--order input` distinct from no --order at all, since both
              // leave the same order in force.
              o.hasOrder = true;
            },
        .help = {"of --combined-list: input (the default) or number",
                 "--combined-list: input (domy\u015blnie) lub number (wg numeru)"},
    },
    {
        .name = "scale",
        .argument = {"N", "N"},
        .kind = ValueKind::Scale,
        .low = 1,
        .high = 1000000,
        .set =
            [](Options& o, const OptionValue& v) {
              // A whole number between 1 and 1000000, so it fits an int. At 1:500 a label 2 mm
              // high on paper measures 2 mm * 500 = 1 m on the ground.
              o.scale = v.whole;
              // `--scale 500` asks for the very default the help names, so the number alone could
              // not show that the option was given.
              o.hasScale = true;
            },
        .help = {"dxf: labels 2 mm high on a plan at 1:N (default 500)",
                 "dxf: opisy wysoko\u015bci 2 mm na planie 1:N (domy\u015blnie 500)"},
    },
    {
        .name = "decimals",
        .argument = {"N", "N"},
        .kind = ValueKind::Whole,
        .low = 0,
        .high = 9,
        .set = [](Options& o, const OptionValue& v) { o.decimals = v.whole; },
        .help = {"decimals of the coordinates, 0 to 9 (default 3)",
                 "miejsca dziesi\u0119tne wsp\u00f3\u0142rz\u0119dnych, od 0 do 9 "
                 "(domy\u015blnie 3)"},
    },
    {
        .name = "separator",
        .argument = {"SEP", "SEP"},
        .kind = ValueKind::Word,
        .words = SEPARATORS,
        .set = [](Options& o, const OptionValue& v) { o.separator = Separator(v.word); },
        .help = {"of the input: ';', ',', tab or space (default: decided by\n"
                 "its first line; a ',' row of whole numbers with room for\n"
                 "decimal commas needs it)",
                 "wej\u015bcia: ';', ',', tab lub space (domy\u015blnie: wed\u0142ug\n"
                 "jego pierwszego wiersza; wiersz ',' z liczb ca\u0142kowitych,\n"
                 "w kt\u00f3rym zmieszcz\u0105 si\u0119 przecinki dziesi\u0119tne, jej wymaga)"},
    },
    {
        .name = "encoding",
        .argument = {"ENC", "KOD"},
        .kind = ValueKind::Word,
        .words = ENCODINGS,
        .set = [](Options& o, const OptionValue& v) { o.encoding = Encoding(v.word); },
        .help = {"of every input: utf-8, cp1250, utf-16le or utf-16be\n"
                 "(default: a UTF-16 mark, else the first non-ASCII line)",
                 "ka\u017cdego wej\u015bcia: utf-8, cp1250, utf-16le lub utf-16be\n"
                 "(domy\u015blnie: znacznik UTF-16, inaczej pierwszy wiersz\n"
                 "spoza ASCII)"},
    },
    {
        .name = "max-diff",
        .argument = {"M", "M"},
        .kind = ValueKind::Figure,
        .low = 0,
        .high = 1e9,
        .set = [](Options& o, const OptionValue& v) { o.quality.maxDiffM = v.number; },
        .help = {"largest distance between two determinations of a point,\n"
                 "metres (default 0.05); beyond it the point fails;\n"
                 "M, G and CC take a decimal comma too",
                 "najwi\u0119ksza odleg\u0142o\u015b\u0107 dw\u00f3ch wyznacze\u0144 punktu,\n"
                 "w metrach (domy\u015blnie 0.05); powy\u017cej punkt jest nieudany;\n"
                 "M, G i CC tak\u017ce z przecinkiem"},
    },
    {
        .name = "angles",
        .argument = {"UNIT", "JEDN"},
        .kind = ValueKind::Word,
        .words = ANGLE_UNITS,
        .set = [](Options& o, const OptionValue& v) { o.quality.angles = AngleUnit(v.word); },
        .help = {"gon (the default), deg (decimal degrees) or dms (D-MM-SS or\n"
                 "D.MMSS); with deg and dms m_ and --sigma-angle are seconds",
                 "gon (domy\u015blnie), deg (stopnie dziesi\u0119tne) lub dms (D-MM-SS\n"
                 "lub D.MMSS); przy deg i dms m_ i --sigma-angle to sekundy"},
    },
    {
        .name = "min-angle",
        .argument = {"G", "G"},
        .kind = ValueKind::Angle,
        .low = 0,
        .high = 100,
        .late = 1,
        .set = [](Options& o, const OptionValue& v) { o.quality.minAngleGon = v.number; },
        .help = {"smallest good angle at P, in the unit (default 30 gon)",
                 "najmniejszy dobry k\u0105t przy P, w jednostce (domy\u015blnie 30 gon)"},
    },
    {
        // cc, or arc seconds with degrees; the limits, a row's own m_ fields' too, are
        // in the unit given.
        .name = "sigma-angle",
        .argument = {"CC", "CC"},
        .kind = ValueKind::Figure,
        .low = ANGLE_DEVIATION_LEAST,
        .high = ANGLE_DEVIATION_MOST,
        .late = 2,
        .set =
            [](Options& o, const OptionValue& v) {
              // Reads the unit stored by --angles, hence `.late = 2`: with `--sigma-angle 10
              // --angles deg` the 10 waits until the unit is known and is then taken as arc
              // seconds, about 30.9 cc. Read where it stands, it would be stored as 10 cc. Degree
              // and Dms both take the conversion, and only Gon stores the number unchanged.
              o.quality.sigmaDefaultCc =
                  o.quality.angles == AngleUnit::Gon ? v.number : secondsToCc(v.number);
              // Marks that a deviation was given on the command line, apart from the number
              // itself.
              o.quality.hasSigmaDefault = true;
            },
        .help = {"standard deviation of the angles of rows without their own",
                 "odchylenie standardowe k\u0105t\u00f3w wierszy bez w\u0142asnego"},
    },
    {
        .name = "jobs",
        .argument = {"N", "N"},
        .kind = ValueKind::Whole,
        .low = 1,
        .high = 256,
        .set = [](Options& o, const OptionValue& v) { o.jobs = v.whole; },
        .help = {"worker threads for inline rows (default: one per core)",
                 "w\u0105tki robocze dla wierszy ze wsp\u00f3\u0142rz\u0119dnymi "
                 "(domy\u015blnie: po\n"
                 "jednym na rdze\u0144)"},
    },
    {
        .name = "lang",
        .argument = {"LANG", "J\u0118ZYK"},
        .kind = ValueKind::Word,
        .words = LANGUAGES,
        .set =
            [](Options& o, const OptionValue& v) {
              o.language = Language(v.word);
              // Separates a language asked for by name from one left to the locale, which is the
              // default the help describes.
              o.hasLanguage = true;
            },
        .help = {"en or pl: the language of the messages (default: the locale)",
                 "en lub pl: j\u0119zyk komunikat\u00f3w (domy\u015blnie: wed\u0142ug locale)"},
    },
    {
        .name = "quiet",
        .letter = 'q',
        .set = [](Options& o, const OptionValue&) { o.quiet = true; },
        .help = {"no progress line", "bez wiersza post\u0119pu"},
    },
    {
        .name = "help",
        .letter = 'h',
        .set = [](Options& o, const OptionValue&) { o.help = true; },
        .help = {"this text", "ten tekst"},
    },
    {
        .name = "version",
        .letter = 'V',
        .set = [](Options& o, const OptionValue&) { o.version = true; },
        .help = {"the version", "wersja"},
    },
};

// getopt_long's answer for a long-only option: the entry's index after this, beyond
// every char, so that it never meets a short option's letter.
constexpr int FIRST_LONG_ONLY = 256;

}  // namespace

// The `extern` declarations in the header give these constants external linkage; a namespace-scope
// const without one would be private to this source file. The text ends in an empty line, which
// sets the options apart from it. Its lines are broken by hand, and the columns of the row formats
// are aligned with spaces.
const TextPair HELP_HEAD = {
    "Usage: wciecie-batch [OPTION]... [FILE]...\n"
    "Forward angular intersection of many points, row by row, with the arithmetic of\n"
    "wciecie. Reads the FILEs, or standard input when there is none or FILE is -.\n"
    "\n"
    "Rows: nr xa ya xb yb alpha beta [m_alpha m_beta]     (angles in grads, m_ in cc)\n"
    "  or, with --points: nr a b alpha beta [m_alpha m_beta]   (A and B by number)\n"
    "A first line is a header only when it names a column where rows have numbers;\n"
    "m_ columns under a header are read by their names alone.\n"
    "\n",
    "U\u017cycie: wciecie-batch [OPCJA]... [PLIK]...\n"
    "Wci\u0119cie k\u0105towe w prz\u00f3d wielu punkt\u00f3w, wiersz po wierszu, z "
    "arytmetyk\u0105\n"
    "programu wciecie. Czyta PLIKI, a gdy ich nie ma lub PLIK to -, standardowe wej\u015b"
    "cie.\n"
    "\n"
    "Wiersze: nr xa ya xb yb alpha beta [m_alpha m_beta]  (k\u0105ty w gradach, m_ w cc)\n"
    "  lub z --points: nr a b alpha beta [m_alpha m_beta]   (A i B przez numer)\n"
    "Pierwszy wiersz jest nag\u0142\u00f3wkiem tylko wtedy, gdy nazywa kolumn\u0119 tam,\n"
    "gdzie wiersze maj\u0105 liczby; kolumny m_ pod nag\u0142\u00f3wkiem tylko po nazwie.\n"
    "\n",
};

const TextPair HELP_FOOT = {
    "\n"
    "Exit status: 0 every row computed (weak points included), 1 a row failed or the\n"
    "output could not be written, 2 a usage error. See wciecie-batch(1).\n",
    "\n"
    "Kod wyj\u015bcia: 0 wszystkie wiersze obliczone (tak\u017ce s\u0142abe punkty), 1 "
    "wiersz\n"
    "si\u0119 nie uda\u0142 lub nie da\u0142o si\u0119 zapisa\u0107 wynik\u00f3w, 2 "
    "b\u0142\u0105d u\u017cycia.\n"
    "Zobacz wciecie-batch(1).\n",
};

std::span<const OptionEntry> optionTable() {
  return OPTIONS;
}

// Compares the whole name, case included, and without the leading dashes. An abbreviation such as
// "form", which getopt_long itself would accept for --format, finds nothing here.
const OptionEntry* optionNamed(std::string_view name) {
  for (const OptionEntry& entry : OPTIONS)
    if (entry.name == name) return &entry;
  return nullptr;
}

// The function-local static is filled once, on the first call, and its initialization is
// thread-safe. The vector is const and lives until the program ends, so the returned pointer stays
// good; it must not be freed.
const option* getoptLongOptions() {
  static const std::vector<option> options = [] {
    std::vector<option> made;
    // Goes by index because the number given to a long-only option is its place in OPTIONS, which
    // optionOfGetopt subtracts back out.
    for (std::size_t i = 0; i < std::size(OPTIONS); ++i) {
      const OptionEntry& entry = OPTIONS[i];
      // Any kind but None makes the value required; no option has an optional one. The null third
      // field makes getopt_long return the fourth rather than store it. An option with a letter
      // returns that letter, so -o and --output both arrive as 'o', while "format", at index 2,
      // returns 256 + 2 = 258.
      made.push_back({entry.name, entry.kind == ValueKind::None ? no_argument : required_argument,
                      nullptr,
                      entry.letter ? entry.letter : FIRST_LONG_ONLY + static_cast<int>(i)});
    }
    // getopt_long is given no length and stops at this all-zero entry; without it the search for
    // an unknown name would run past the end of the vector.
    made.push_back({nullptr, 0, nullptr, 0});
    return made;
  }();
  return options.data();
}

// From the present table this yields ":o:qhV": only -o takes a value, and so only 'o' is followed
// by a colon.
const char* getoptShortOptions() {
  static const std::string letters = [] {
    std::string made = ":";
    for (const OptionEntry& entry : OPTIONS) {
      // Long-only entries hold a zero char here; appended, it would end the C string early and
      // hide the letters after it.
      if (!entry.letter) continue;
      made += entry.letter;
      if (entry.kind != ValueKind::None) made += ':';
    }
    return made;
  }();
  return letters.c_str();
}

// Undoes the numbering of getoptLongOptions. 258 leads to "format" and 'o' to "output", while -1
// at the end of the options, '?' and ':' match no entry and give null, so the caller has to deal
// with those itself.
const OptionEntry* optionOfGetopt(int c) {
  // The upper bound follows the size of the table and is checked before indexing, so a number past
  // the last entry falls through to the letters and finds none.
  if (c >= FIRST_LONG_ONLY && c < FIRST_LONG_ONLY + static_cast<int>(std::size(OPTIONS))) {
    const OptionEntry& entry = OPTIONS[c - FIRST_LONG_ONLY];
    // An entry with a letter is never announced by its index: 257 would point at "output", but
    // getopt_long returns 'o' for it, so 257 gives null.
    return entry.letter ? nullptr : &entry;
  }
  // The test for a nonzero letter matters when `c` is 0: without it, 0 would equal the empty
  // letter of the first long-only entry and return "points".
  for (const OptionEntry& entry : OPTIONS)
    if (entry.letter && entry.letter == c) return &entry;
  return nullptr;
}

}  // namespace batch
