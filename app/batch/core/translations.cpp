#include "app/batch/core/translations.h"

#include <cstdlib>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace batch {

namespace {

// Every text the program writes on standard error. "{}" is a part taken over as it
// is. The text of --help is not here: each option's is in the table of options.
constexpr TextPair TEXTS[] = {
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

Language languageOfEnvironment() {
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
