/*
 * Holds each message of the program in English and Polish and turns a Text, a code with a value or
 * arguments, into a string in one of them. A code finds its templates by its number, which a check
 * at compile time makes sound. Rendering copies the template and puts the arguments in place of
 * its `{}` marks from left to right; an argument may be a Text with a template of its own, so
 * rendering calls itself for nested parts. The catalogue is constant and no call keeps state, so
 * the only thing changed is the caller's output string.
 */
#include "app/batch/core/texts.h"

#include <iterator>

namespace batch {

namespace {

// The marks carry no numbers: the first takes the first argument, and so on. Both languages of an
// entry must therefore name their arguments in the same order, as `{} outside 0 to {}: {}` and its
// Polish text do (column, limit, field). A translation whose word order swaps two of them would
// print them in each other's places.
constexpr std::string_view PLACEHOLDER = "{}";
// Stands between the parts of a header's note as well as between those of a weak point.
constexpr std::string_view WEAK_JOIN = "; ";

// One entry for each code from NotANumber on, in the order of TextCode (checked
// below), so that a code finds its templates by its number.
constexpr CatalogueEntry CATALOGUE[] = {
    // The reasons of a failed row, as its status column keeps them in English.
    {TextCode::NotANumber, "not a number: {}", "to nie liczba: {}"},
    {TextCode::NotANumberGrouped,
     "not a number: {} (a no-break space may only part groups of three digits, in ';' "
     "and tab files)",
     "to nie liczba: {} (twarda spacja mo\u017ce tylko dzieli\u0107 grupy trzech cyfr, w "
     "plikach z ';' i tabulatorem)"},
    {TextCode::NotFinite, "not a finite coordinate",
     "wsp\u00f3\u0142rz\u0119dna nie jest sko\u0144czona"},
    {TextCode::MissingDmsPart, "missing part of D-MM-SS: {}",
     "brak cz\u0119\u015bci k\u0105ta D-MM-SS: {}"},
    {TextCode::MinutesTooLarge, "minutes of 60 or more: {}", "minut 60 lub wi\u0119cej: {}"},
    {TextCode::SecondsTooLarge, "seconds of 60 or more: {}", "sekund 60 lub wi\u0119cej: {}"},
    // The column, the largest deviation taken, the field.
    {TextCode::DeviationOutOfRange, "{} outside 0 to {}: {}", "{} poza zakresem od 0 do {}: {}"},
    {TextCode::TooManyFields, "too many fields", "za du\u017co p\u00f3l"},
    {TextCode::MissingField, "missing field: {}", "brak pola: {}"},
    {TextCode::UnfitForList, "point number unfit for a list: {}",
     "numer punktu nie nadaje si\u0119 do wykazu: {}"},
    {TextCode::DefinedTwice, "point defined twice: {}", "punkt okre\u015blony dwa razy: {}"},
    // A point list's number again: where it was first and how far apart the two are.
    {TextCode::DefinedTwiceInList, "point {} defined twice (first at {}, {} mm apart)",
     "punkt {} okre\u015blony dwa razy (pierwszy raz w {}, w odleg\u0142o\u015bci {} mm)"},
    {TextCode::UnknownPoint, "unknown point: {}", "nieznany punkt: {}"},
    {TextCode::KnownPointNeedsNrXY, "a known point needs nr x y", "punkt znany wymaga nr x y"},
    {TextCode::HeightNotANumber,
     "h is not a number: {} (a line is nr x y [h] [code]; - stands for an unknown h)",
     "h to nie liczba: {} (wiersz to nr x y [h] [kod]; - oznacza nieznane h)"},
    {TextCode::LineTooLong, "line too long", "za d\u0142ugi wiersz"},
    {TextCode::NotInEncoding, "byte {} does not fit {}, decided at line {}",
     "bajt {} nie pasuje do {}, ustalonego w wierszu {}"},
    {TextCode::NotInGivenEncoding, "byte {} does not fit {} of --encoding",
     "bajt {} nie pasuje do {} z --encoding"},
    {TextCode::TooManyDeterminations, "too many determinations", "za du\u017co wyznacze\u0144"},
    {TextCode::ControlPointsCoincide, "control points coincide",
     "punkty nawi\u0105zania si\u0119 pokrywaj\u0105"},
    {TextCode::RaysParallel, "rays are parallel", "promienie s\u0105 r\u00f3wnoleg\u0142e"},
    {TextCode::RaysApart, "rays do not intersect", "promienie si\u0119 nie przecinaj\u0105"},
    {TextCode::FloatingOverflow, "floating-point overflow",
     "przepe\u0142nienie zmiennoprzecinkowe"},
    {TextCode::FloatingDivisionByZero, "floating-point division by zero",
     "dzielenie zmiennoprzecinkowe przez zero"},
    {TextCode::FloatingInvalid, "invalid floating-point operation",
     "niedozwolone dzia\u0142anie zmiennoprzecinkowe"},
    // A point whose determinations lie further apart than --max-diff, and a later row
    // that names it as a station.
    {TextCode::CheckBeyond, "check difference {} mm beyond {} mm",
     "r\u00f3\u017cnica kontrolna {} mm przekracza {} mm"},
    {TextCode::FailedCheckUsed, "point {} failed: check difference",
     "punkt {} nieudany: r\u00f3\u017cnica kontrolna"},
    // A weak point: "weak: " and its parts, joined by "; ".
    {TextCode::Weak, "weak: {}", "s\u0142aby: {}"},
    {TextCode::WeakAngle, "angle at P {}", "k\u0105t przy P {}"},
    // Notes and the messages about files.
    {TextCode::Summary, "{} rows read, {} points computed, {} weak, {} failed",
     "wiersze wczytane: {}, punkty obliczone: {}, s\u0142abe: {}, nieudane: {}"},
    {TextCode::NoWorkerThread,
     "no worker thread could be started; the rows are computed one after another",
     "nie uda\u0142o si\u0119 uruchomi\u0107 \u017cadnego w\u0105tku roboczego; wiersze s\u0105 "
     "liczone jeden po drugim"},
    {TextCode::SomeWorkerThreads, "only {} of {} worker threads could be started",
     "uda\u0142o si\u0119 uruchomi\u0107 tylko {} z {} w\u0105tk\u00f3w roboczych"},
    // The note on a header: its parts, one a column, joined by "; ".
    {TextCode::HeaderColumns, "header columns: {}", "kolumny nag\u0142\u00f3wka: {}"},
    {TextCode::ColumnReadAs, "\"{}\" read as {}", "\u201e{}\u201d czytana jako {}"},
    {TextCode::ColumnNotRead, "\"{}\" not read", "\u201e{}\u201d pomini\u0119ta"},
    {TextCode::CannotRead, "cannot read {}: {}", "nie mo\u017cna odczyta\u0107 {}: {}"},
    {TextCode::ReadAs, "{}: read as {}", "{}: odczytano jako {}"},
    {TextCode::InputGivenTwice, "the same input given twice: {} and {}",
     "to samo wej\u015bcie podane dwa razy: {} i {}"},
    {TextCode::InputReplaced, "it was replaced after the run began",
     "zosta\u0142o zast\u0105pione po rozpocz\u0119ciu pracy"},
    {TextCode::CannotWrite, "cannot write {}: {}", "nie mo\u017cna zapisa\u0107 {}: {}"},
    {TextCode::StandardOutput, "standard output", "standardowe wyj\u015bcie"},
    {TextCode::ItIsTheInput, "it is the input {}", "to jest wej\u015bcie {}"},
    {TextCode::NoTemporaryName, "no temporary name free", "brak wolnej nazwy pliku tymczasowego"},
    {TextCode::ErrorNumber, "error {}", "b\u0142\u0105d {}"},
    {TextCode::OutOfMemory, "out of memory", "brak pami\u0119ci"},
    // GeoJSON without --crs whose coordinates are no longitude and latitude.
    {TextCode::CrsNotStated,
     "GeoJSON without --crs is read as WGS 84 longitude and latitude, which these "
     "coordinates are not; name their system with --crs, such as EPSG:2176 to EPSG:2179 "
     "(PL-2000 zones 5 to 8) or EPSG:2180 (PL-1992)",
     "GeoJSON bez --crs jest czytany jako d\u0142ugo\u015b\u0107 i szeroko\u015b\u0107 "
     "WGS 84, a te wsp\u00f3\u0142rz\u0119dne nimi nie s\u0105; podaj ich uk\u0142ad "
     "przez --crs, np. od EPSG:2176 do EPSG:2179 (PL-2000, strefy 5 do 8) lub EPSG:2180 "
     "(PL-1992)"},
    {TextCode::CrsLikely,
     "GeoJSON without --crs is read as WGS 84 longitude and latitude, which these "
     "coordinates are not; they fit {}: --crs {}",
     "GeoJSON bez --crs jest czytany jako d\u0142ugo\u015b\u0107 i szeroko\u015b\u0107 "
     "WGS 84, a te wsp\u00f3\u0142rz\u0119dne nimi nie s\u0105; pasuj\u0105 do "
     "uk\u0142adu {}: --crs {}"},
    {TextCode::Pl2000Zone, "PL-2000 zone {}", "PL-2000, strefa {}"},
    // Usage errors.
    {TextCode::TryHelp, " (try --help)", " (zobacz --help)"},
    {TextCode::BadValue, "bad value for {}: {}", "z\u0142a warto\u015b\u0107 {}: {}"},
    {TextCode::NeedsValue, "option {} needs a value", "opcja {} wymaga warto\u015bci"},
    {TextCode::TakesNoValue, "option {} takes no value", "opcja {} nie przyjmuje warto\u015bci"},
    {TextCode::UnknownOption, "unknown option {}", "nieznana opcja {}"},
    {TextCode::DecimalCommaMisplaced, "--decimal-comma is for --format csv or tsv",
     "--decimal-comma dotyczy tylko --format csv lub tsv"},
    {TextCode::ColumnsMisplaced, "--columns is for --format csv or tsv",
     "--columns dotyczy tylko --format csv lub tsv"},
    {TextCode::CrsMisplaced, "--crs is for --format geojson or html",
     "--crs dotyczy tylko --format geojson lub html"},
    {TextCode::ReportOptionMisplaced, "{} is for --format html", "{} dotyczy tylko --format html"},
    {TextCode::CombinedNeedsPoints,
     "--combined-list needs --points (inline rows give no numbers of their stations)",
     "--combined-list wymaga --points (wiersze ze wsp\u00f3\u0142rz\u0119dnymi nie podaj\u0105 "
     "numer\u00f3w stanowisk)"},
    {TextCode::CombinedMisplaced, "--combined-list is for --format list, csv, tsv, dxf or geojson",
     "--combined-list dotyczy tylko --format list, csv, tsv, dxf lub geojson"},
    {TextCode::OrderMisplaced, "--order is for --combined-list with --format list, csv or tsv",
     "--order dotyczy tylko --combined-list z --format list, csv lub tsv"},
    {TextCode::ColumnsWithCombined, "--columns is not for --combined-list, which has its own",
     "--columns nie dotyczy --combined-list, kt\u00f3ra ma w\u0142asne kolumny"},
    {TextCode::ScaleMisplaced, "--scale is for --format dxf", "--scale dotyczy tylko --format dxf"},
    {TextCode::CommaMayBeDecimal,
     "{} fields split at commas, none with a decimal point: a comma may be a decimal comma; "
     "give --separator , if every comma separates fields",
     "{} p\u00f3l rozdzielonych przecinkami, bez kropki dziesi\u0119tnej: "
     "przecinek mo\u017ce by\u0107 dziesi\u0119tny; podaj --separator , je\u015bli ka\u017cdy "
     "przecinek rozdziela pola"},
    // The words of the HTML report.
    {TextCode::ReportTitle, "Forward intersections", "Wci\u0119cia k\u0105towe w prz\u00f3d"},
    {TextCode::FieldBooks, "Field books", "Dzienniki pomiarowe"},
    {TextCode::StandardInput, "standard input", "standardowe wej\u015bcie"},
    {TextCode::KnownPoints, "Known points", "Punkty znane"},
    {TextCode::Date, "Date", "Data"},
    {TextCode::Settings, "Settings", "Ustawienia"},
    {TextCode::AngleUnit, "Angle unit", "Jednostka k\u0105t\u00f3w"},
    {TextCode::Grads, "grads (gon)", "grady (gon)"},
    {TextCode::DecimalDegrees, "decimal degrees", "stopnie dziesi\u0119tne"},
    {TextCode::DegreesMinutesSeconds, "degrees, minutes, seconds", "stopnie, minuty, sekundy"},
    {TextCode::AngleDeviation, "Standard deviation of the angles",
     "Odchylenie standardowe k\u0105t\u00f3w"},
    {TextCode::WhereARowGivesNone, "where a row gives none", "gdy wiersz nie podaje w\u0142asnego"},
    {TextCode::TheRowsOwn, "the rows' own", "w\u0142asne wierszy"},
    {TextCode::GoodAngleAtP, "Good angle at P", "Dobry k\u0105t przy P"},
    {TextCode::LargestCheckDifference, "Largest check difference",
     "Najwi\u0119ksza r\u00f3\u017cnica kontrolna"},
    {TextCode::CoordinateDecimals, "Decimals of the coordinates",
     "Miejsca dziesi\u0119tne wsp\u00f3\u0142rz\u0119dnych"},
    {TextCode::Overview, "Overview", "Szkic przegl\u0105dowy"},
    {TextCode::Point, "Point", "Punkt"},
    {TextCode::RowWithoutNumber, "A row without a point number", "Wiersz bez numeru punktu"},
    {TextCode::Status, "Status", "Stan"},
    {TextCode::Good, "good", "dobry"},
    {TextCode::Failed, "failed", "nieudany"},
    {TextCode::AngleAtP, "Angle at P", "K\u0105t przy P"},
    {TextCode::CheckDifference, "Check difference", "R\u00f3\u017cnica kontrolna"},
    {TextCode::ErrorEllipse, "Error ellipse", "Elipsa b\u0142\u0119du"},
    {TextCode::Ellipse, "ellipse", "elipsa"},
    {TextCode::SummaryTitle, "Summary", "Podsumowanie"},
    {TextCode::Row, "Row", "Wiersz"},
    {TextCode::FirstRow, "First row", "Pierwszy wiersz"},
    // In place of a figure that came out infinite or not a number.
    {TextCode::NotFormed, "could not be formed", "nie da\u0142o si\u0119 wyznaczy\u0107"},
    // Under an overview that holds only the first points of a long run.
    {TextCode::OverviewShowsFirst,
     "The overview shows only the first {} points and stations; every point has its section "
     "above.",
     "Szkic pokazuje tylko pierwsze {} punkt\u00f3w i stanowisk; ka\u017cdy punkt ma swoj\u0105 "
     "cz\u0119\u015b\u0107 powy\u017cej."},
    // The overview's legend, and the lists beside it.
    {TextCode::LegendKnownPoint, "known point", "punkt nawi\u0105zania"},
    {TextCode::LegendNewPoint, "new point", "punkt wyznaczany"},
    {TextCode::LegendWeakPoint, "weak point", "punkt s\u0142aby"},
    {TextCode::LegendFailedPoint, "failed point, as each base gave it",
     "punkt nieudany, wg ka\u017cdej bazy"},
    {TextCode::LegendRay, "ray", "celowa"},
    {TextCode::OverviewFailedRows, "Failed", "Nieudane"},
    {TextCode::OverviewWeakPoints, "Weak", "S\u0142abe"},
    {TextCode::OverviewUnlabelled, "Drawn without their numbers (no room in the drawing)",
     "Bez numeru na szkicu (brak miejsca)"},
    // The end of a report written to standard output by a run that broke off.
    {TextCode::ReportIncomplete, "Incomplete report", "Raport niekompletny"},
    {TextCode::ReportBrokeOff,
     "The run ended before its last row: the points after this place and the summary are "
     "missing.",
     "Przebieg zako\u0144czy\u0142 si\u0119 przed ostatnim wierszem: brak punkt\u00f3w po tym "
     "miejscu i podsumowania."},
    // The report's head: what --title, --contractor, --registration and --crs give, and the
    // program that made it.
    {TextCode::JobTitle, "Object", "Obiekt"},
    {TextCode::Contractor, "Contractor", "Wykonawca"},
    {TextCode::JobNumber, "Job number", "Numer zg\u0142oszenia pracy"},
    {TextCode::CoordinateSystem, "Coordinate system", "Uk\u0142ad wsp\u00f3\u0142rz\u0119dnych"},
    // A system by its name: the zone, then "EPSG:NNNN".
    {TextCode::Pl2000ZoneNamed, "PL-2000 zone {} ({})", "PL-2000 strefa {} ({})"},
    {TextCode::Program, "Program", "Oprogramowanie"},
    {TextCode::KnownPointsUsed, "Known points used", "Punkty nawi\u0105zania"},
    {TextCode::Code, "Code", "Kod"},
    // The legend: each symbol of the tables, said once.
    {TextCode::Legend, "Symbols", "Oznaczenia"},
    {TextCode::LegendStations,
     "the stations of a determination, known points, and their coordinates",
     "stanowiska wyznaczenia, punkty znane, i ich wsp\u00f3\u0142rz\u0119dne"},
    {TextCode::LegendAngles,
     "the angles measured at A (from the direction to B to that to P) and at B (from P to A)",
     "k\u0105ty zmierzone przy A (od kierunku na B do kierunku na P) i przy B (od P do A)"},
    {TextCode::LegendDeviations, "their standard deviations", "ich odchylenia standardowe"},
    {TextCode::LegendAngleAtP, "the angle at P, between the rays from A and B",
     "k\u0105t przy P, mi\u0119dzy celowymi z A i B"},
    {TextCode::LegendDetermination, "P from one determination (one row)",
     "P z jednego wyznaczenia (jednego wiersza)"},
    {TextCode::LegendPoint, "the point's coordinates: the mean of its determinations",
     "wsp\u00f3\u0142rz\u0119dne punktu: \u015brednia z jego wyznacze\u0144"},
    {TextCode::LegendCheck,
     "the largest distance between two determinations of a point; beyond the largest check "
     "difference the point fails",
     "najwi\u0119ksza odleg\u0142o\u015b\u0107 dw\u00f3ch wyznacze\u0144 punktu; powy\u017cej "
     "najwi\u0119kszej r\u00f3\u017cnicy kontrolnej punkt jest nieudany"},
    {TextCode::LegendPointDeviations, "the standard deviations of X and Y",
     "odchylenia standardowe X i Y"},
    {TextCode::LegendPositionDeviation, "the standard deviation of the position",
     "b\u0142\u0105d \u015bredni po\u0142o\u017cenia punktu"},
    {TextCode::LegendEllipse,
     "the semi-axes of the error ellipse (one standard deviation) and the bearing of a",
     "p\u00f3\u0142osie elipsy b\u0142\u0119d\u00f3w (jedno odchylenie standardowe) i "
     "azymut p\u00f3\u0142osi a"},
    {TextCode::LegendStatus,
     "good; weak: the angle at P outside the good range, the point still computed; failed: no "
     "coordinates, with the reason",
     "dobry; s\u0142aby: k\u0105t przy P poza dobrym zakresem, punkt mimo to obliczony; "
     "nieudany: bez wsp\u00f3\u0142rz\u0119dnych, z podaniem przyczyny"},
    // The progress line, formats of snprintf.
    {TextCode::ProgressWithShare, "\r%llu rows, %3.0f%%, %.0f rows/s, %.0f s left",
     "\r%llu wierszy, %3.0f%%, %.0f wierszy/s, zosta\u0142o %.0f s"},
    {TextCode::ProgressRate, "\r%llu rows, %.0f rows/s", "\r%llu wierszy, %.0f wierszy/s"},
};

// The code of the catalogue's first entry: a code's entry is at its number less this one. An entry
// put before NotANumber would need this constant changed with it.
constexpr std::size_t FIRST_CODE = static_cast<std::size_t>(TextCode::NotANumber);

// Two checks make the index sound. The loop asks that entry i has the code FIRST_CODE + i, so
// NotFinite, third in the table, must be FIRST_CODE + 2; this finds entries swapped, repeated or
// left out in the middle. The size check after it finds those left out at the end, where the loop
// would simply stop early.
constexpr bool inCodeOrder() {
  for (std::size_t i = 0; i < std::size(CATALOGUE); ++i)
    if (static_cast<std::size_t>(CATALOGUE[i].code) != FIRST_CODE + i) return false;
  // Count stands one past the last code with a template, so a new code goes before it and gets its
  // entry at the same place in the table.
  return std::size(CATALOGUE) + FIRST_CODE == static_cast<std::size_t>(TextCode::Count);
}
// Stops the build when a code is added without its entry or the two orders differ; otherwise a
// code would show its neighbour's message, or the lookup would read past the table.
static_assert(inCodeOrder(), "the catalogue holds every code once, in the order of TextCode");

// The arguments of a weak point, or of a header's note, each a part of its own.
void appendJoined(std::string& out, const std::vector<Text>& parts, Language language) {
  // Each part is rendered by its own template in the same language, through appendText, which in
  // turn calls this function: the two recurse as deep as the parts are nested. No parts append
  // nothing.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The separator goes before each part but the first, so a single part stands alone and the
    // list does not end in one.
    if (i > 0) out += WEAK_JOIN;
    appendText(out, parts[i], language);
  }
}

// The template of `code` in `language`; empty for no text.
std::string_view templateOf(TextCode code, Language language) {
  const std::size_t index = static_cast<std::size_t>(code);
  // Must come before the subtraction below: the index is unsigned, and a code below FIRST_CODE
  // would wrap round to a huge one. Codes without an entry, Verbatim among them, get an empty
  // view.
  if (index < FIRST_CODE || index >= static_cast<std::size_t>(TextCode::Count)) return {};
  const CatalogueEntry& entry = CATALOGUE[index - FIRST_CODE];
  // English is the fallback for any language value other than Polish.
  return language == Language::Polish ? entry.polish : entry.english;
}

}  // namespace

// For callers that need a C string, such as the progress line, whose templates are formats of
// snprintf and hold no `{}`. The marks of other templates are returned unfilled. The pointer goes
// to static text: it stays valid for the whole run and is not to be freed.
const char* textTemplate(TextCode code, Language language) {
  // Every template is a string literal, ended by its NUL.
  const std::string_view pattern = templateOf(code, language);
  // The length of the view is lost here and the reader goes on to the NUL, so a catalogue entry
  // must be a whole literal, not a part of a longer one. The view for a code without a template
  // has a null data(), which is why an empty one becomes "".
  return pattern.empty() ? "" : pattern.data();
}

// Appends to `out` and leaves what it holds, so a caller can build a line from several texts.
// There are three ways through: a verbatim text is copied; a text without arguments puts its
// `value` at the first mark; a text with arguments fills the marks from `args`, and its own
// `value` is then not printed.
void appendText(std::string& out, const Text& text, Language language) {
  // Verbatim has no template. Its value is copied byte for byte in either language, and a `{}`
  // inside it, from a field of the input say, stays as it is.
  if (text.code == TextCode::Verbatim) {
    out += text.value;
    return;
  }
  // A view of its own, cut shorter by the loop below as the marks are filled; the catalogue's
  // entry does not change.
  std::string_view pattern = templateOf(text.code, language);
  // A failed row's reason is written twice (into the results and on standard error):
  // a template without arguments, or with one taken as it is, goes without a loop.
  if (text.args.empty()) {
    // For NotANumberGrouped with the value `1 2` the mark is found at 14: the 14 characters `not a
    // number: ` go out, then `1 2`, then the template from 16 on, ` (a no-break space ...`. A
    // second mark in the template would be printed as it stands, so a template with several needs
    // `args`.
    const std::size_t at = pattern.find(PLACEHOLDER);
    // A template without a mark, such as `too many fields`, goes out whole, and a value set on the
    // text is not shown.
    if (at == std::string_view::npos) {
      out += pattern;
    } else {
      out.append(pattern.data(), at);
      out += text.value;
      // The mark was found, so `at` plus its two characters is at most the template's length and
      // substr cannot throw.
      out.append(pattern.substr(at + PLACEHOLDER.size()));
    }
    return;
  }
  // The next argument to take. It moves on by one for each mark filled from `args`.
  std::size_t next = 0;
  // Searches what is left of the template from its start again each time. Every pass cuts off at
  // least the mark's two characters, so the loop ends, and arguments are written to `out`, not
  // into `pattern`, so a `{}` inside an argument is not taken for a mark.
  for (std::size_t at = pattern.find(PLACEHOLDER); at != std::string_view::npos;
       at = pattern.find(PLACEHOLDER)) {
    out.append(pattern.data(), at);
    // Drops the text just written and the mark with it. The append above must come first, since it
    // reads the characters that this removes.
    pattern.remove_prefix(at + PLACEHOLDER.size());
    // These two codes have one mark for any number of arguments, so all of them go in at once.
    // HeaderColumns with a ColumnReadAs of `P` and `nr` and a ColumnNotRead of `foo` gives `header
    // columns: "P" read as nr; "foo" not read`. Another code that takes a list must be added here,
    // or its mark would show the first part alone.
    if (text.code == TextCode::Weak || text.code == TextCode::HeaderColumns) {
      appendJoined(out, text.args, language);
      next = text.args.size();
    } else if (next < text.args.size()) {
      // DefinedTwiceInList with 7, `a.txt:3` and 12 gives `point 7 defined twice (first at
      // a.txt:3, 12 mm apart)`. With fewer arguments than marks, the marks left over vanish from
      // the output; arguments beyond the last mark are not printed.
      const Text& argument = text.args[next++];
      // A shortcut: the recursive call would append the same value for a verbatim argument. Any
      // other is rendered in the language of the whole message, so StandardOutput as the first
      // argument of CannotWrite reads `cannot write standard output: ...` in English and is Polish
      // in a Polish message.
      if (argument.code == TextCode::Verbatim)
        out += argument.value;
      else
        appendText(out, argument, language);
    }
  }
  // What follows the last mark, such as ` mm apart)`, or the whole template when it has none.
  out += pattern;
}

// For a caller that wants the text alone. One that writes many texts saves a string for each by
// calling appendText on a buffer it keeps.
std::string render(const Text& text, Language language) {
  std::string out;
  appendText(out, text, language);
  return out;
}

// The entries in the order of their codes, from NotANumber on, for code that goes through all the
// messages. The span points into the constant table, so it is valid for the whole run, and its
// length is the number of codes that have a template.
std::span<const CatalogueEntry> textCatalogue() {
  return CATALOGUE;
}

}  // namespace batch
