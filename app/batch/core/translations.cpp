#include "app/batch/core/translations.h"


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

Language chosen = Language::English;
Language environment = Language::English;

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

const char* helpTextIn(Language language) {
  return language == Language::Polish ? HELP_TEXT_PL : HELP_TEXT;
}

std::string localized(std::string_view text) {
  if (text == HELP_TEXT) return helpTextIn(chosen);
  return std::string(text);
}

}  // namespace batch
