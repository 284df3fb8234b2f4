#include "app/batch/core/translations.h"

#include <vector>

namespace batch {

const char HELP_TEXT[] =
    "Usage: wciecie-batch [OPTION]... [FILE]...\n"
    "Forward angular intersection of many points, row by row, with the arithmetic of\n"
    "wciecie. Reads the FILEs, or standard input when there is none or FILE is -.\n"
    "\n"
    "Rows: nr xa ya xb yb alpha beta [m_alpha m_beta]     (angles in grads, m_ in cc)\n"
    "  or, with --points: nr a b alpha beta [m_alpha m_beta]   (A and B by number)\n"
    "\n"
    "  --points FILE      known points, one 'nr x y [h] [code]' a line\n"
    "  -o, --output FILE  write the results into FILE, replaced only at the end\n"
    "  --format FORMAT    list (nr X Y, the default), csv or tsv (every figure),\n"
    "                     dxf (points and their numbers for CAD), geojson, or html\n"
    "                     (a printable report with sketches; it holds every point\n"
    "                     in memory until the end, where the others stream)\n"
    "  --decimal-comma    csv: ';' and decimal commas; tsv: decimal commas\n"
    "  --columns NAMES    csv, tsv: the columns, named as in the header, in order\n"
    "  --crs EPSG:NNNN    geojson: the coordinate reference system of X and Y\n"
    "  --decimals N       decimals of the coordinates, 0 to 9 (default 3)\n"
    "  --separator SEP    of the input: ';', ',', tab or space (default: decided by\n"
    "                     its first line)\n"
    "  --max-diff M       largest distance between two determinations of a point,\n"
    "                     metres (default 0.05)\n"
    "  --angles UNIT      gon (the default), deg (decimal degrees) or dms (D-MM-SS or\n"
    "                     D.MMSS); with deg and dms m_ and --sigma-angle are seconds\n"
    "  --min-angle G      smallest good angle at P, in the unit (default 30 gon)\n"
    "  --sigma-angle CC   standard deviation of the angles of rows without their own\n"
    "  --jobs N           worker threads for inline rows (default: one per core)\n"
    "  --lang LANG        en or pl: the language of the messages (default: the locale)\n"
    "  -q, --quiet        no progress line\n"
    "  -h, --help         this text\n"
    "  -V, --version      the version\n"
    "\n"
    "Exit status: 0 every row computed (weak points included), 1 a row failed or the\n"
    "output could not be written, 2 a usage error. See wciecie-batch(1).\n";

namespace {

const char HELP_TEXT_PL[] =
    "U\u017cycie: wciecie-batch [OPCJA]... [PLIK]...\n"
    "Wci\u0119cie k\u0105towe w prz\u00f3d wielu punkt\u00f3w, wiersz po wierszu, z "
    "arytmetyk\u0105\n"
    "programu wciecie. Czyta PLIKI, a gdy ich nie ma lub PLIK to -, standardowe wej\u015b"
    "cie.\n"
    "\n"
    "Wiersze: nr xa ya xb yb alpha beta [m_alpha m_beta]  (k\u0105ty w gradach, m_ w cc)\n"
    "  lub z --points: nr a b alpha beta [m_alpha m_beta]   (A i B przez numer)\n"
    "\n"
    "  --points PLIK      punkty znane, po jednym 'nr x y [h] [kod]' w wierszu\n"
    "  -o, --output PLIK  wyniki do PLIKU, zast\u0119powanego dopiero na ko\u0144cu\n"
    "  --format FORMAT    list (nr X Y, domy\u015blny), csv lub tsv (wszystkie liczby),\n"
    "                     dxf (punkty i ich numery dla CAD), geojson lub html\n"
    "                     (raport do druku ze szkicami; trzyma wszystkie punkty w\n"
    "                     pami\u0119ci do ko\u0144ca, inne formaty zapisuj\u0105 na "
    "bie\u017c\u0105co)\n"
    "  --decimal-comma    csv: ';' i przecinki dziesi\u0119tne; tsv: przecinki "
    "dziesi\u0119tne\n"
    "  --columns NAZWY    csv, tsv: kolumny, nazwane jak w nag\u0142\u00f3wku, po kolei\n"
    "  --crs EPSG:NNNN    geojson: uk\u0142ad odniesienia wsp\u00f3\u0142rz\u0119dnych X i Y\n"
    "  --decimals N       miejsca dziesi\u0119tne wsp\u00f3\u0142rz\u0119dnych, od 0 do 9 "
    "(domy\u015blnie 3)\n"
    "  --separator SEP    wej\u015bcia: ';', ',', tab lub space (domy\u015blnie: wed\u0142ug\n"
    "                     jego pierwszego wiersza)\n"
    "  --max-diff M       najwi\u0119ksza odleg\u0142o\u015b\u0107 dw\u00f3ch wyznacze\u0144 "
    "punktu,\n"
    "                     w metrach (domy\u015blnie 0.05)\n"
    "  --angles JEDN      gon (domy\u015blnie), deg (stopnie dziesi\u0119tne) lub dms (D-MM-SS\n"
    "                     lub D.MMSS); przy deg i dms m_ i --sigma-angle to sekundy\n"
    "  --min-angle G      najmniejszy dobry k\u0105t przy P, w jednostce (domy\u015blnie 30 "
    "gon)\n"
    "  --sigma-angle CC   odchylenie standardowe k\u0105t\u00f3w wierszy bez w\u0142asnego\n"
    "  --jobs N           w\u0105tki robocze dla wierszy ze wsp\u00f3\u0142rz\u0119dnymi "
    "(domy\u015blnie: po\n"
    "                     jednym na rdze\u0144)\n"
    "  --lang J\u0118ZYK       en lub pl: j\u0119zyk komunikat\u00f3w (domy\u015blnie: "
    "wed\u0142ug locale)\n"
    "  -q, --quiet        bez wiersza post\u0119pu\n"
    "  -h, --help         ten tekst\n"
    "  -V, --version      wersja\n"
    "\n"
    "Kod wyj\u015bcia: 0 wszystkie wiersze obliczone (tak\u017ce s\u0142abe punkty), 1 "
    "wiersz\n"
    "si\u0119 nie uda\u0142 lub nie da\u0142o si\u0119 zapisa\u0107 wynik\u00f3w, 2 "
    "b\u0142\u0105d u\u017cycia.\n"
    "Zobacz wciecie-batch(1).\n";

// Every text the program writes on standard error, and --help. "{}" is a part taken
// over as it is.
constexpr TextPair TEXTS[] = {
    {HELP_TEXT, HELP_TEXT_PL},
    // The reasons of a failed row, as its status column keeps them in English.
    {"not a number: {}", "to nie liczba: {}"},
    {"not a finite coordinate", "wsp\u00f3\u0142rz\u0119dna nie jest sko\u0144czona"},
    {"missing part of D-MM-SS: {}", "brak cz\u0119\u015bci k\u0105ta D-MM-SS: {}"},
    {"minutes of 60 or more: {}", "minut 60 lub wi\u0119cej: {}"},
    {"seconds of 60 or more: {}", "sekund 60 lub wi\u0119cej: {}"},
    {"too many fields", "za du\u017co p\u00f3l"},
    {"missing field: {}", "brak pola: {}"},
    {"point number unfit for a list: {}", "numer punktu nie nadaje si\u0119 do wykazu: {}"},
    {"point defined twice: {}", "punkt okre\u015blony dwa razy: {}"},
    {"unknown point: {}", "nieznany punkt: {}"},
    {"a known point needs nr x y", "punkt znany wymaga nr x y"},
    {"line too long", "za d\u0142ugi wiersz"},
    {"too many determinations", "za du\u017co wyznacze\u0144"},
    {"control points coincide", "punkty nawi\u0105zania si\u0119 pokrywaj\u0105"},
    {"rays are parallel", "promienie s\u0105 r\u00f3wnoleg\u0142e"},
    {"rays do not intersect", "promienie si\u0119 nie przecinaj\u0105"},
    {"floating-point overflow", "przepe\u0142nienie zmiennoprzecinkowe"},
    {"floating-point division by zero", "dzielenie zmiennoprzecinkowe przez zero"},
    {"invalid floating-point operation", "niedozwolone dzia\u0142anie zmiennoprzecinkowe"},
    // The parts of a weak point's "weak: A; B".
    {"weak: ", "s\u0142aby: "},
    {"angle at P {}", "k\u0105t przy P {}"},
    {"check difference {} mm", "r\u00f3\u017cnica kontrolna {} mm"},
    // Notes.
    {"{} rows read, {} points computed, {} weak, {} failed",
     "wiersze wczytane: {}, punkty obliczone: {}, s\u0142abe: {}, nieudane: {}"},
    {"no worker thread could be started; the rows are computed one after another",
     "nie uda\u0142o si\u0119 uruchomi\u0107 \u017cadnego w\u0105tku roboczego; wiersze s\u0105 "
     "liczone jeden po drugim"},
    {"only {} of {} worker threads could be started",
     "uda\u0142o si\u0119 uruchomi\u0107 tylko {} z {} w\u0105tk\u00f3w roboczych"},
    {"column names not known; the columns not named in the default order: {}",
     "nieznane nazwy kolumn; kolumny bez nazwy w domy\u015blnej kolejno\u015bci: {}"},
    {"cannot read {}: {}", "nie mo\u017cna odczyta\u0107 {}: {}"},
    {"cannot write {}: {}", "nie mo\u017cna zapisa\u0107 {}: {}"},
    {"standard output", "standardowe wyj\u015bcie"},
    {"it is the input {}", "to jest wej\u015bcie {}"},
    {"no temporary name free", "brak wolnej nazwy pliku tymczasowego"},
    {"error {}", "b\u0142\u0105d {}"},
    {"out of memory", "brak pami\u0119ci"},
    // Usage errors.
    {" (try --help)", " (zobacz --help)"},
    {"bad value for {}: {}", "z\u0142a warto\u015b\u0107 {}: {}"},
    {"option {} needs a value", "opcja {} wymaga warto\u015bci"},
    {"unknown option {}", "nieznana opcja {}"},
    {"--decimal-comma is for --format csv or tsv",
     "--decimal-comma dotyczy tylko --format csv lub tsv"},
    {"--columns is for --format csv or tsv", "--columns dotyczy tylko --format csv lub tsv"},
    {"--crs is for --format geojson", "--crs dotyczy tylko --format geojson"},
    // The words of the HTML report.
    {"Forward intersections", "Wci\u0119cia k\u0105towe w prz\u00f3d"},
    {"Field books", "Dzienniki pomiarowe"},
    {"standard input", "standardowe wej\u015bcie"},
    {"Known points", "Punkty znane"},
    {"Date", "Data"},
    {"Settings", "Ustawienia"},
    {"Angle unit", "Jednostka k\u0105t\u00f3w"},
    {"grads (gon)", "grady (gon)"},
    {"decimal degrees", "stopnie dziesi\u0119tne"},
    {"degrees, minutes, seconds", "stopnie, minuty, sekundy"},
    {"Standard deviation of the angles", "Odchylenie standardowe k\u0105t\u00f3w"},
    {"where a row gives none", "gdy wiersz nie podaje w\u0142asnego"},
    {"the rows' own", "w\u0142asne wierszy"},
    {"Good angle at P", "Dobry k\u0105t przy P"},
    {"Largest check difference", "Najwi\u0119ksza r\u00f3\u017cnica kontrolna"},
    {"Decimals of the coordinates", "Miejsca dziesi\u0119tne wsp\u00f3\u0142rz\u0119dnych"},
    {"Overview", "Szkic przegl\u0105dowy"},
    {"Point", "Punkt"},
    {"A row without a point number", "Wiersz bez numeru punktu"},
    {"Status", "Stan"},
    {"good", "dobry"},
    {"failed", "nieudany"},
    {"Angle at P", "K\u0105t przy P"},
    {"Check difference", "R\u00f3\u017cnica kontrolna"},
    {"Error ellipse", "Elipsa b\u0142\u0119du"},
    {"ellipse", "elipsa"},
    {"Summary", "Podsumowanie"},
    {"Row", "Wiersz"},
    {"First row", "Pierwszy wiersz"},
    // The progress line, a format of snprintf.
    {"\r%llu rows, %3.0f%%, %.0f rows/s, %.0f s left",
     "\r%llu wierszy, %3.0f%%, %.0f wierszy/s, zosta\u0142o %.0f s"},
    {"\r%llu rows, %.0f rows/s", "\r%llu wierszy, %.0f wierszy/s"},
};

constexpr std::string_view PART = "{}";
constexpr std::string_view WEAK = "weak: ";
constexpr std::string_view WEAK_JOIN = "; ";

Language chosen = Language::English;
Language environment = Language::English;

// The parts of `text` where `pattern` has "{}", when `text` matches it whole; each
// part as short as it can be, the last one the rest. A part that holds the text
// between two others would be split elsewhere, but the parts and the texts between
// them come back in the same order, so nothing of it is lost.
bool matchParts(std::string_view pattern, std::string_view text,
                std::vector<std::string_view>& parts) {
  parts.clear();
  std::size_t p = pattern.find(PART);
  if (p == std::string_view::npos) return pattern == text;
  if (text.substr(0, p) != pattern.substr(0, p)) return false;
  std::size_t t = p;
  for (;;) {
    p += PART.size();
    const std::size_t next = pattern.find(PART, p);
    const std::string_view literal =
        pattern.substr(p, next == std::string_view::npos ? std::string_view::npos : next - p);
    if (next == std::string_view::npos) {
      // The last literal ends the text.
      if (text.size() - t < literal.size() || text.substr(text.size() - literal.size()) != literal)
        return false;
      parts.push_back(text.substr(t, text.size() - literal.size() - t));
      return true;
    }
    const std::size_t found = text.find(literal, t);
    if (found == std::string_view::npos) return false;
    parts.push_back(text.substr(t, found - t));
    t = found + literal.size();
    p = next;
  }
}

std::string filled(std::string_view pattern, const std::vector<std::string_view>& parts) {
  std::string out;
  std::size_t i = 0;
  for (;;) {
    const std::size_t at = pattern.find(PART);
    if (at == std::string_view::npos || i == parts.size()) break;
    out += pattern.substr(0, at);
    out += parts[i++];
    pattern.remove_prefix(at + PART.size());
  }
  out += pattern;
  return out;
}

std::string polishOf(std::string_view english) {
  std::vector<std::string_view> parts;
  for (const TextPair& pair : TEXTS)
    if (matchParts(pair.english, english, parts)) return filled(pair.polish, parts);
  return std::string(english);
}

// "weak: A; B" is made of parts, each translated alone.
std::string polishWeak(std::string_view english) {
  std::string out = polishOf(WEAK);
  english.remove_prefix(WEAK.size());
  for (bool first = true;; first = false) {
    const std::size_t join = english.find(WEAK_JOIN);
    if (!first) out += WEAK_JOIN;
    out += polishOf(english.substr(0, join));
    if (join == std::string_view::npos) break;
    english.remove_prefix(join + WEAK_JOIN.size());
  }
  return out;
}

}  // namespace

void setEnvironmentLanguage(Language language) {
  environment = language;
}

Language languageOfEnvironment() {
  return environment;
}

bool languageNamed(std::string_view name, Language& language) {
  if (name == "pl")
    language = Language::Polish;
  else if (name == "en")
    language = Language::English;
  else
    return false;
  return true;
}

void setLanguage(Language language) {
  chosen = language;
}

Language language() {
  return chosen;
}

const TextPair* textTable(std::size_t& count) {
  count = std::size(TEXTS);
  return TEXTS;
}

std::string localizedIn(std::string_view english, Language language) {
  if (language == Language::English) return std::string(english);
  if (english.starts_with(WEAK)) return polishWeak(english);
  return polishOf(english);
}

std::string localized(std::string_view english) {
  return localizedIn(english, chosen);
}

}  // namespace batch
