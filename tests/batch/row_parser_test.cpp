// The row reader in-process: what a field must be to count as a number, how lines
// split, and which first lines are headers.
#include "app/batch/core/row_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "app/batch/core/column_names.h"
#include "app/batch/core/point_list_line.h"
#include "app/batch/core/quoted_text.h"
#include "app/batch/core/row_compute.h"
#include "numerics/extended_arithmetic.h"
#include "support/number_grammar.h"

namespace {

using namespace batch;

// A reason as the results write it.
std::string english(const Text& text) {
  return render(text, Language::English);
}

class RowParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initNumericEnvironment();
    installRowFailureHandler();
  }
};

struct NumberCase {
  const char* field;
  bool decimalComma;
  NumberStatus status;
  double value;
};

TEST_F(RowParserTest, WholeFieldMustBeANumberWithADigit) {
  const std::string longest = "1" + std::string(63, '0');  // 64 characters
  const NumberCase cases[] = {
      {"12", false, NumberStatus::Ok, 12},           {"-0.5", false, NumberStatus::Ok, -0.5},
      {".5", false, NumberStatus::Ok, 0.5},          {"5.", false, NumberStatus::Ok, 5},
      {"1.5e-3", false, NumberStatus::Ok, 0.0015},   {"1,5", true, NumberStatus::Ok, 1.5},
      {"1.5", true, NumberStatus::Ok, 1.5},          {"1,5", false, NumberStatus::NotANumber, 0},
      {"12abc", false, NumberStatus::NotANumber, 0}, {".", false, NumberStatus::NotANumber, 0},
      {"-.", false, NumberStatus::NotANumber, 0},    {"e5", false, NumberStatus::NotANumber, 0},
      {"+", false, NumberStatus::NotANumber, 0},     {"", false, NumberStatus::NotANumber, 0},
      {"0x10", false, NumberStatus::NotANumber, 0},  {"INF", false, NumberStatus::NotANumber, 0},
      {"1 2", false, NumberStatus::NotANumber, 0},   {"1e400", false, NumberStatus::NotFinite, 0},
      {"-1e400", false, NumberStatus::NotFinite, 0}, {"1e99999", false, NumberStatus::NotFinite, 0},
      {"1e-400", false, NumberStatus::Ok, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.field);
    const NumberRead read = readNumber(c.field, c.decimalComma);
    EXPECT_EQ(read.status, c.status);
    if (c.status == NumberStatus::Ok) {
      EXPECT_EQ(read.value, c.value);
    }
  }
  EXPECT_EQ(readNumber(longest, false).status, NumberStatus::Ok);
  EXPECT_EQ(readNumber(longest + "0", false).status, NumberStatus::NotANumber);
}

// The field rule as a difference from the grammar of numbers (number_text.h), on
// every field of up to five characters drawn from the grammar's symbols, a comma
// and a few refused bytes: a field is a number (a value, or one beyond the double
// range) exactly when, its commas read as points with decimal commas, it is a number
// of the grammar and a digit stands before its exponent.
TEST_F(RowParserTest, ShortFieldsAreNumbersByTheGrammarWithADigitBeforeTheExponent) {
  const std::regex digitBeforeExponent("[^Ee]*[0-9].*");
  for (const bool decimalComma : {false, true}) {
    SCOPED_TRACE(decimalComma ? "decimal comma" : "decimal point");
    int numbers = 0;
    std::vector<std::string> misread;
    number_grammar::forEachShortToken("07.eE+-, x", 5, [&](const std::string& field) {
      std::string asRead = field;
      if (decimalComma) std::replace(asRead.begin(), asRead.end(), ',', '.');
      const bool expected = std::regex_match(asRead, number_grammar::NUMBER) &&
                            std::regex_match(field, digitBeforeExponent);
      numbers += expected;
      if ((readNumber(field, decimalComma).status != NumberStatus::NotANumber) != expected)
        misread.push_back(field);
    });
    misread.resize(std::min<std::size_t>(misread.size(), 20));
    EXPECT_EQ(misread, std::vector<std::string>{}) << "(the first 20 at most)";
    EXPECT_GT(numbers, 500);
  }
}

// The first line decides: ';', then a tab or ',' where splitting there fits the
// form, else blanks. A blank-separated line with decimal commas splits at its commas
// into as many fields as a row has, but into numbers with blanks inside.
TEST_F(RowParserTest, SeparatorOfTheFirstLine) {
  struct SeparatorCase {
    const char* line;
    LineShape shape;
    Separator separator;
  };
  const LineShape inline_ = rowShape(RowForm::Inline);
  const LineShape reference = rowShape(RowForm::Reference);
  const SeparatorCase cases[] = {
      {"1;2,5;3", inline_, Separator::Semicolon},
      {"1\t5000,000\t5000;0", inline_, Separator::Semicolon},
      {"1,5000,5000,5300,5400,60,55", inline_, Separator::Comma},
      {"1,5000,5000,5300,5400,60,55,,,", inline_, Separator::Comma},
      {"P 1, 5000, 5000, 5300, 5400, 60, 55", inline_, Separator::Comma},
      {"Nr,XA [m],YA [m],XB [m],YB [m],alfa,beta", inline_, Separator::Comma},
      {"1,5000,5000,5300,5400,60", inline_, Separator::Blank},
      {"nr,xa,ya,xb,yb,alpha", inline_, Separator::Comma},
      {"1 5000,000 5000,000 5300,000 5400,000 60,0000 55,0000", inline_, Separator::Blank},
      {"1 5000,0 5000,0 5300,0 5400,0 60,0 55,0 10,0 10,0", inline_, Separator::Blank},
      {"201 101 102 46,5841 101,0569 10,0 10,0", reference, Separator::Blank},
      {"201,101,102,46.5841,101.0569", reference, Separator::Comma},
      {"1\t5000,000\t5000,000\t5300,000\t5400,000\t60,0000\t55,0000\t", inline_, Separator::Tab},
      {"1 \t 5000\t\t5000   5300 5400 60 55", inline_, Separator::Blank},
      {"1 2\t3", inline_, Separator::Blank},
      {"101 5000,00 5000,00 212,40 osnowa", LIST_SHAPE, Separator::Blank},
      {"101,5000.00,5000.00", LIST_SHAPE, Separator::Comma},
      {"101\t5000,00\t5000,00", LIST_SHAPE, Separator::Tab},
      // Every column of a row split at its commas: as many fields as a row takes.
      {"1,5000.0,5000.0,5300.0,5400.0,60.0,55.0,10.0,10.0", inline_, Separator::Comma},
      {"1,5000.0,5000.0,5300.0,5400.0,60.0,55.0,10.0,10.0,1", inline_, Separator::Blank},
      {"201,101,102,46.5841,101.0569,10.0,10.0", reference, Separator::Comma},
      {"201,101,102,46.5841,101.0569,10.0,10.0,1", reference, Separator::Blank},
  };
  for (const SeparatorCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(detectSeparator(c.line, c.shape), c.separator);
  }
}

TEST_F(RowParserTest, FieldsAndComments) {
  std::vector<std::string_view> fields;
  splitFields(contentOf(" a \t b  c # d e\r\n"), Separator::Blank, fields);
  EXPECT_EQ(fields, (std::vector<std::string_view>{"a", "b", "c"}));
  splitFields(contentOf("a; b ;;c\n"), Separator::Semicolon, fields);
  EXPECT_EQ(fields, (std::vector<std::string_view>{"a", "b", "", "c"}));
  splitFields("p 1\t2", Separator::Tab, fields);
  EXPECT_EQ(fields, (std::vector<std::string_view>{"p 1", "2"}));
  // Separators at the end of a row, as spreadsheets write them, add no field.
  splitFields("a;;b; ;;", Separator::Semicolon, fields);
  EXPECT_EQ(fields, (std::vector<std::string_view>{"a", "", "b"}));
  splitFields("a\t\t", Separator::Tab, fields);
  EXPECT_EQ(fields, (std::vector<std::string_view>{"a"}));
  splitFields(",,", Separator::Comma, fields);
  EXPECT_TRUE(fields.empty());
  EXPECT_TRUE(isBlank(contentOf("  \t# only a comment\r\n")));
  EXPECT_TRUE(isBlank(contentOf(";;\t;, ;\r\n")));
  EXPECT_FALSE(isBlank(contentOf(";;0;\r\n")));
}

// Names in either language, case, encoding, with or without a unit.
TEST_F(RowParserTest, ColumnNames) {
  struct NameCase {
    const char* field;
    ColumnName column;
  };
  const NameCase cases[] = {
      {"Nr", ColumnName::Nr},
      {"NUMER", ColumnName::Nr},
      {"Pkt", ColumnName::Nr},
      {"punkt", ColumnName::Nr},
      {"Point", ColumnName::Nr},
      {"ID", ColumnName::Nr},
      {"Nr punktu", ColumnName::Nr},
      {"NR PKT", ColumnName::Nr},
      {"Nr. pkt.", ColumnName::Nr},
      {"nr_pkt", ColumnName::Nr},
      {"Numer  punktu", ColumnName::Nr},
      {"Nazwa punktu", ColumnName::Nr},
      {"Pkt nr", ColumnName::Nr},
      {"XA [m]", ColumnName::XA},
      {"yb m", ColumnName::YB},
      {"Alfa", ColumnName::Alpha},
      {"ALPHA [g]", ColumnName::Alpha},
      {"\xCE\xB1", ColumnName::Alpha},                 // α
      {"k\xC4\x85t \xCE\xB1 [g]", ColumnName::Alpha},  // kąt α [g]
      {"K\xC4\x84T  A gon", ColumnName::Alpha},        // KĄT  A gon
      {"kąt β \xC2\xB0", ColumnName::Beta},            // kąt β °
      {"\xCE\x92", ColumnName::Beta},                  // Β
      {"m_alfa [cc]", ColumnName::MAlpha},
      {"M\xCE\xB1 cc", ColumnName::MAlpha},  // Mα cc
      {"m\xCE\xB2", ColumnName::MBeta},      // mβ
      {"M_Beta", ColumnName::MBeta},
      {"Stanowisko A", ColumnName::A},
      {"SB", ColumnName::B},
      {"a", ColumnName::A},
      {"X", ColumnName::X},
      {"Wys [m]", ColumnName::H},
      {"Z", ColumnName::H},
      {"Kod", ColumnName::Code},
      {"X A", ColumnName::XA},
      {"y  b [m]", ColumnName::YB},
      {"K\xC4\x84t alfa [g]", ColumnName::Alpha},  // Kąt alfa [g]
      {"k\xC4\x85t beta", ColumnName::Beta},       // kąt beta
      {"x_a", ColumnName::Unknown},
      {"alfa beta", ColumnName::Unknown},
      {"[m]", ColumnName::Unknown},
      {"m", ColumnName::Unknown},
      {"kąt", ColumnName::Unknown},
      {"k\xC4t a", ColumnName::Unknown},  // a byte that is no ą (the reader decodes cp1250)
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(columnNamed(c.field), c.column);
  }
}

// A first line is a header only when a field where a row has a number names a column
// of the form and none of those fields reads as a number. Anything else is a row,
// which fails with its reason if it is mistyped: nothing vanishes as a "header".
TEST_F(RowParserTest, FirstLineIsAHeaderOnlyWhenItNamesColumns) {
  struct HeaderCase {
    std::vector<std::string_view> fields;
    RowForm form;
    AngleUnit angles;
    Header header;
  };
  const RowForm I = RowForm::Inline, R = RowForm::Reference;
  const AngleUnit gon = AngleUnit::Gon;
  const HeaderCase cases[] = {
      // Rows: numbers where a row has them, or no name of the form there.
      {{"1", "5000", "5000", "5300", "5400", "60", "55"}, I, gon, Header::None},
      {{"1", "5000", "5000", "5300", "5400", "6O", "55"}, I, gon, Header::None},
      {{"1", "5000,5", "X", "Y", "Z", "W", "V"}, I, gon, Header::None},
      {{"1", "1e99999", "X", "Y", "Z", "W", "V"}, I, gon, Header::None},
      // Both angles mistyped, a D-MM-SS row in a gon book, a line of garbage.
      {{"2006", "1001", "1002", "37,89.93", "78.77.41"}, R, gon, Header::None},
      {{"201", "101", "102", "46-35-02", "101-03-05"}, R, gon, Header::None},
      {{"qwe", "rty", "uio", "asd", "fgh", "jkl", "zxc"}, I, gon, Header::None},
      {{"qwe", "rty", "uio", "asd", "fgh"}, R, gon, Header::None},
      // Station names that are column names: in the places of names by reference,
      // and of the other form's columns inline.
      {{"2006", "A", "B", "37,89.93", "78.77.41"}, R, gon, Header::None},
      {{"2006", "A", "B", "37,89.93", "78.77.41"}, I, gon, Header::None},
      {{"2006", "X", "Y", "37,89.93", "78.77.41", "h", "kod"}, I, gon, Header::None},
      // Names unknown throughout but for the number's.
      {{"Pkt", "X_A", "Y_A", "X_B", "Y_B", "A1", "B1"}, I, gon, Header::None},
      {{"Nr", "A", "B", "kat1", "kat2"}, R, gon, Header::None},
      // A name where a number belongs, and a number too.
      {{"1", "alfa", "5000", "5300", "5400", "60", "55"}, I, gon, Header::None},
      {{"201", "101", "102", "beta", "12-30-00"}, R, AngleUnit::Dms, Header::None},
      {{"201", "101", "102", "beta", "12-75-00"}, R, AngleUnit::Dms, Header::None},
      // Headers.
      {{"nr", "xa", "ya"}, I, gon, Header::Named},
      {{"Beta", "NR", "k\xC4\x85t \xCE\xB1 [g]", "xa", "ya", "xb", "yb"}, I, gon, Header::Named},
      {{"Nr punktu", "XA", "YA", "XB", "YB", "alfa", "beta"}, I, gon, Header::Named},
      {{"nr", "Stanowisko A", "SB", "alfa", "beta", "m_alfa", "m_beta"}, R, gon, Header::Named},
      {{"nr", "a", "b", "alfa", "beta"}, R, AngleUnit::Dms, Header::Named},
      {{"Pkt", "Beta", "X_A", "Y_A", "X_B", "Y_B", "A1"}, I, gon, Header::Noted},
      {{"nr", "a", "b", "alpha", "beta"}, I, gon, Header::Noted},
      {{"Nr", "Cel", "Stan", "alfa", "beta"}, R, gon, Header::Noted},
  };
  for (const HeaderCase& c : cases) {
    std::string shown;
    for (std::string_view f : c.fields) shown += std::string(f) + " ";
    SCOPED_TRACE(shown + (c.form == I ? "inline" : "by reference"));
    RowLayout layout = defaultLayout(c.form);
    layout.numbersMustFitList = true;
    layout.angles = c.angles;
    layout.position[NR] = 5;  // overwritten by any header
    Text note;
    EXPECT_EQ(readHeader(c.fields, c.form, false, layout, note), c.header);
    EXPECT_EQ(note.empty(), c.header != Header::Noted) << english(note);
    EXPECT_TRUE(layout.numbersMustFitList);
    EXPECT_EQ(layout.angles, c.angles);
    if (c.header == Header::None) {
      EXPECT_EQ(layout.position[NR], 5);
    }
  }
  // With decimal commas too: `37,89.93` is no number either way.
  RowLayout layout = defaultLayout(RowForm::Reference);
  Text note;
  EXPECT_EQ(readHeader({"2006", "1001", "1002", "37,89.93", "78.77.41"}, RowForm::Reference, true,
                       layout, note),
            Header::None);
  EXPECT_EQ(readHeader({"1", "46,5", "kat2", "alfa", "beta"}, RowForm::Inline, true, layout, note),
            Header::None);
}

// A header's fields feed the columns their names are known for; the required columns
// no name covers take the unknown names left to right; m_alpha and m_beta are taken
// by their names alone. The note names every field that did not feed its own
// name's column, and what became of it.
TEST_F(RowParserTest, HeaderColumnsByNameAndTheNoteOnTheRest) {
  struct PlaceCase {
    std::vector<std::string_view> fields;
    RowForm form;
    // Fields of nr xa ya xb yb a b alpha beta m_alpha m_beta (-1: none).
    int position[COLUMN_COUNT];
    const char* note;
  };
  const RowForm I = RowForm::Inline, R = RowForm::Reference;
  const PlaceCase cases[] = {
      {{"nr", "xa", "ya", "xb", "yb", "alfa", "beta", "kod", "wys"},
       I,
       {0, 1, 2, 3, 4, -1, -1, 5, 6, -1, -1},
       "header columns: \"kod\" not read; \"wys\" not read"},
      {{"Pkt", "Beta", "X_A", "Y_A", "X_B", "Y_B", "A1"},
       I,
       {0, 2, 3, 4, 5, -1, -1, 6, 1, -1, -1},
       "header columns: \"X_A\" read as xa; \"Y_A\" read as ya; \"X_B\" read as xb; \"Y_B\" "
       "read as yb; \"A1\" read as alpha"},
      {{"Nr pkt", "alfa", "beta", "X_A", "Y_A", "X_B", "Y_B", "m_alfa", "mβ", "uwagi"},
       I,
       {0, 3, 4, 5, 6, -1, -1, 1, 2, 7, 8},
       "header columns: \"X_A\" read as xa; \"Y_A\" read as ya; \"X_B\" read as xb; \"Y_B\" "
       "read as yb; \"uwagi\" not read"},
      // Unknown names feed no m_ column, however many are left.
      {{"nr", "xa", "ya", "xb", "yb", "alfa", "beta", "s1", "s2"},
       I,
       {0, 1, 2, 3, 4, -1, -1, 5, 6, -1, -1},
       "header columns: \"s1\" not read; \"s2\" not read"},
      // A name repeated, and the other form's names, feed nothing: a column left
      // without a name is a missing field of every row.
      {{"nr", "xa", "xa", "yb", "alfa", "beta", "xb"},
       I,
       {0, 1, -1, 6, 3, -1, -1, 4, 5, -1, -1},
       "header columns: \"xa\" not read"},
      {{"nr", "a", "b", "alpha", "beta", "sa"},
       I,
       {0, -1, -1, -1, -1, -1, -1, 3, 4, -1, -1},
       "header columns: \"a\" not read; \"b\" not read; \"sa\" not read"},
      {{"Nr", "Cel", "Stan", "alfa", "beta", "", "m_beta"},
       R,
       {0, -1, -1, -1, -1, 1, 2, 3, 4, -1, 6},
       "header columns: \"Cel\" read as a; \"Stan\" read as b; \"\" not read"},
      {{"nr", "B", "A", "Beta", "Alpha"}, R, {0, -1, -1, -1, -1, 2, 1, 4, 3, -1, -1}, ""},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(std::string(c.fields[0]) + " " + std::string(c.fields[1]) + " " +
                 std::string(c.fields[2]));
    RowLayout layout = defaultLayout(c.form);
    Text note;
    ASSERT_NE(readHeader(c.fields, c.form, false, layout, note), Header::None);
    EXPECT_EQ(english(note), c.note);
    for (int column = 0; column < COLUMN_COUNT; ++column) {
      SCOPED_TRACE(column);
      EXPECT_EQ(layout.position[column], c.position[column]);
    }
    EXPECT_EQ(layout.fieldCount, static_cast<int>(c.fields.size()));
  }
}

// What a header made of the columns decides each row: the point code and the height
// of a field book exported with its list columns are no standard deviations, a row
// longer than its header has a field without a name, and a column no name covers is
// missing from every row.
TEST_F(RowParserTest, RowsReadByTheirHeader) {
  struct RowCase {
    std::vector<std::string_view> header;
    std::vector<std::string_view> fields;
    const char* failure;
    bool hasSigma;
  };
  const RowCase cases[] = {
      {{"nr", "xa", "ya", "xb", "yb", "alfa", "beta", "kod", "wys"},
       {"1", "5000", "5000", "5300", "5400", "60", "55", "12", "215,3"},
       "",
       false},
      {{"nr", "xa", "ya", "xb", "yb", "alfa", "beta", "kod", "wys"},
       {"1", "5000", "5000", "5300", "5400", "60", "55", "12", "215,3", "1"},
       "too many fields",
       false},
      {{"nr", "alfa", "beta", "X_A", "Y_A", "X_B", "Y_B", "m_alfa", "m_beta"},
       {"1", "60", "55", "5000", "5000", "5300", "5400", "10", "20"},
       "",
       true},
      {{"nr", "xa", "ya", "xb", "yb", "alpha"},
       {"1", "5000", "5000", "5300", "5400", "60"},
       "missing field: beta",
       false},
      {{"nr", "xa", "xa", "yb", "alfa", "beta", "xb"},
       {"1", "5000", "5000", "5400", "60", "55", "5300"},
       "missing field: ya",
       false},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.fields.size()) + " fields under " +
                 std::to_string(c.header.size()));
    RowLayout layout = defaultLayout(RowForm::Inline);
    Text note;
    ASSERT_NE(readHeader(c.header, RowForm::Inline, true, layout, note), Header::None);
    RowInput row;
    parseRow(c.fields, layout, true, row);
    EXPECT_EQ(english(row.failure), c.failure);
    if (!row.failure.empty()) continue;
    EXPECT_EQ(row.hasSigma, c.hasSigma);
    EXPECT_EQ(row.alpha, 60);
    EXPECT_EQ(row.beta, 55);
    EXPECT_EQ(row.xA, 5000);
    EXPECT_EQ(row.yB, 5400);
    if (c.hasSigma) {
      EXPECT_EQ(row.sigmaAlpha, 10);
      EXPECT_EQ(row.sigmaBeta, 20);
    }
  }
}

// A point list's header names nr x y [h] [code] in any order, x or y where a line
// has its coordinates; its lines are then read by it, with the decimal comma of any
// separator but the comma.
TEST_F(RowParserTest, PointListHeader) {
  struct ListCase {
    std::vector<std::string_view> fields;
    Header header;
    int nr, x, y;
    const char* note;
  };
  const ListCase cases[] = {
      {{"Kod", "Y [m]", "H", "Nr", "x [m]"}, Header::Named, 3, 4, 1, ""},
      {{"Nr", "X", "Y"}, Header::Named, 0, 1, 2, ""},
      {{"Nr", "X"}, Header::Named, 0, 1, -1, ""},
      {{"Nr", "X", "Y", "X"}, Header::Noted, 0, 1, 2, "header columns: \"X\" not read"},
      {{"Uwagi", "Y", "X", "Numer"}, Header::Noted, 3, 2, 1, "header columns: \"Uwagi\" not read"},
      {{"Punkt", "Xp", "Y", "Opis", "Wys"},
       Header::Noted,
       0,
       1,
       2,
       "header columns: \"Xp\" read as x; \"Opis\" not read"},
      // Where a list line has its coordinates: numbers, or names of no list column.
      {{"101", "5000", "Y"}, Header::None, 0, 1, 2, ""},
      {{"Punkt", "Xp", "Yp", "Opis"}, Header::None, 0, 1, 2, ""},
      {{"101", "A", "B"}, Header::None, 0, 1, 2, ""},
      {{"101", "xa", "ya"}, Header::None, 0, 1, 2, ""},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(std::string(c.fields[0]) + " " + std::string(c.fields[1]));
    ListLayout layout;
    Text note;
    EXPECT_EQ(readListHeader(c.fields, false, layout, note), c.header);
    EXPECT_EQ(english(note), c.note);
    EXPECT_EQ(layout.nr, c.nr);
    EXPECT_EQ(layout.x, c.x);
    EXPECT_EQ(layout.y, c.y);
  }
  ListLayout layout;
  Text note;
  std::vector<std::string_view> fields{"Kod", "Y [m]", "H", "Nr", "x [m]"};
  ASSERT_EQ(readListHeader(fields, false, layout, note), Header::Named);
  ListPoint point;
  EXPECT_TRUE(
      readListPoint("osnowa;5000,25;212;101;6000,5;;", Separator::Semicolon, layout, fields, point)
          .empty());
  EXPECT_EQ(point.nr, "101");
  EXPECT_EQ(point.x, 6000.5);
  EXPECT_EQ(point.y, 5000.25);
  EXPECT_EQ(english(readListPoint("k 5000,25 212 101", Separator::Blank, layout, fields, point)),
            "a known point needs nr x y");
  EXPECT_TRUE(
      readListPoint("k,5000.25,212,101,6000,5", Separator::Comma, layout, fields, point).empty());
  EXPECT_EQ(point.x, 6000);
  // A header that names no y leaves every line without one.
  fields = {"Nr", "X"};
  ASSERT_EQ(readListHeader(fields, false, layout, note), Header::Named);
  EXPECT_EQ(english(readListPoint("101 5000 5000", Separator::Blank, layout, fields, point)),
            "a known point needs nr x y");
}

// h and code of a point list: the 4th and 5th fields without a header, by name under
// one. A 4th field that is no number is the line's problem, never a code taken for
// a height: the list's code would be lost; "-" (what the combined list writes for
// a height or code it does not have) and an empty field are none.
TEST_F(RowParserTest, PointListHeightAndCode) {
  struct ListCase {
    const char* line;
    Separator separator;
    const char* problem;  // empty: the line reads
    bool hasH;
    double h;
    const char* code;
  };
  const Separator blank = Separator::Blank, semicolon = Separator::Semicolon;
  const ListCase cases[] = {
      {"101 5000 6000", blank, "", false, 0, ""},
      {"101 5000 6000 212,40 osnowa", blank, "", true, 212.4, "osnowa"},
      {"101 5000 6000 212.40", blank, "", true, 212.4, ""},
      {"101 5000 6000 - pal", blank, "", false, 0, "pal"},
      {"101 5000 6000 212 -", blank, "", true, 212, ""},
      {"101 5000 6000 -0.5 s\xC5\x82up uwagi", blank, "", true, -0.5, "s\xC5\x82up"},
      {"101;5000;6000;;pal", semicolon, "", false, 0, "pal"},
      {"101;5000;6000;1\xC2\xA0"
       "212,5;x y",
       semicolon, "", true, 1212.5, "x y"},
      {"101 5000 6000 osnowa", blank,
       "h is not a number: osnowa (a line is nr x y [h] [code]; - stands for an unknown h)", false,
       0, ""},
      {"101;5000;6000;12a;pal", semicolon,
       "h is not a number: 12a (a line is nr x y [h] [code]; - stands for an unknown h)", false, 0,
       ""},
      {"101 5000 6000 1e999", blank, "not a finite coordinate", false, 0, ""},
      // The coordinates' problems come first, as before h was read.
      {"101 50x0 6000 osnowa", blank, "not a number: 50x0", false, 0, ""},
  };
  const ListLayout layout;
  std::vector<std::string_view> fields;
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.line);
    ListPoint point;
    EXPECT_EQ(english(readListPoint(c.line, c.separator, layout, fields, point)), c.problem);
    if (*c.problem) continue;
    EXPECT_EQ(point.x, 5000);
    EXPECT_EQ(point.y, 6000);
    EXPECT_EQ(point.hasH, c.hasH);
    if (c.hasH) {
      EXPECT_EQ(point.h, c.h);
    }
    EXPECT_EQ(point.code, c.code);
  }
  // Under a header, by name alone: a code without h is no height, and a header
  // without code reads no 5th field. Status, which the combined list writes, is read
  // as nothing and needs no note.
  Text note;
  std::vector<std::string_view> header{"Nr", "X", "Y", "Kod", "status"};
  ListLayout named;
  ASSERT_EQ(readListHeader(header, false, named, note), Header::Named) << english(note);
  ListPoint point;
  EXPECT_EQ(english(readListPoint("101 5000 6000 osnowa known", blank, named, fields, point)), "");
  EXPECT_FALSE(point.hasH);
  EXPECT_EQ(point.code, "osnowa");
  header = {"nr", "x", "y", "h"};
  ASSERT_EQ(readListHeader(header, false, named, note), Header::Named);
  EXPECT_EQ(english(readListPoint("101 5000 6000 212 osnowa", blank, named, fields, point)), "");
  EXPECT_EQ(point.h, 212);
  EXPECT_EQ(point.code, "");
}

// point where a row has numbers, may be a row with two decimal commas: the run does
// not guess.
TEST_F(RowParserTest, CommaRowsThatMayHoldDecimalCommas) {
  struct CommaCase {
    const char* line;
    RowForm form;
    bool ambiguous;
  };
  const RowForm I = RowForm::Inline, R = RowForm::Reference;
  const CommaCase cases[] = {
      {"1,5000,5000,5300,5400,60,5,55,5", I, true},
      {"1,5000,5000,5300,5400,60,5,55", I, true},
      {"1,5000,5000,5300,5400,60,55", I, false},
      {"1,5000,5000,5300,5400,60.5,55.5", I, false},
      {"1,5000,5000,5300,5400,60,5,55,5,1", I, false},
      {"1,5000,5000,5300,5400,60,55,10.0,10", I, false},
      {"1.5,5000,5000,5300,5400,60,5,55,5", I, true},
      {"1,5000,5000,5300,5400,60,5,55,5,,,", I, true},
      {"201,101,102,46,5841,101,0569", R, true},
      {"201,101,102,46,5,101", R, true},
      {"201,101,102,46,5,101", I, false},
      {"201,101,102,46,101", R, false},
      {"201,101.5,102.5,46,5841,101,0569", R, true},
      {"201,101,102,46.5841,101.0569,10,10", R, false},
      {"201,101,102,46,5841,101,0569,1", R, false},
  };
  std::vector<std::string_view> fields;
  for (const CommaCase& c : cases) {
    SCOPED_TRACE(c.line);
    splitFields(c.line, Separator::Comma, fields);
    EXPECT_EQ(commaRowIsAmbiguous(fields, c.form), c.ambiguous);
  }
}

// For list output a row whose number would not read back from a point list fails,
// with the number quoted, before its numbers are read; the rule survives a header.
TEST_F(RowParserTest, ListNumbersMustReadBackFromAPointList) {
  struct NumberCase {
    std::string nr;
    bool fits;
  };
  const NumberCase cases[] = {
      {"201", true},
      {"P-1/2", true},
      {"P\xC3\xB3\xC5\x82n", true},
      {"\xB3\xF3"
       "d",
       true},
      {"P 1", false},
      {"P\t1", false},
      {"a,b", false},
      {"a;b", false},
      {"p\x01", false},
      {"x\x7F", false},
      {"\xEF\xBB\xBFp", false},
      {"p\r", false},
      // A UTF-16 mark's bytes only at the start, where they would make the list UTF-16.
      {"\xFF\xFEp", false},
      {"\xFE\xFFp", false},
      {"p\xFF\xFE", true},
      {"\xFF\xFF", true},
      {"\xFE", true},
  };
  RowLayout layout = defaultLayout(RowForm::Inline);
  layout.numbersMustFitList = true;
  std::vector<std::string_view> fields{"NR", "XA", "YA", "XB", "YB", "ALPHA", "BETA"};
  Text note;
  ASSERT_EQ(readHeader(fields, RowForm::Inline, false, layout, note), Header::Named);
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.nr);
    fields = {c.nr, "5000", "5000", "5300", "5400", "x", "55"};
    RowInput row;
    parseRow(fields, layout, false, row);
    EXPECT_EQ(english(row.failure),
              c.fits ? "not a number: x" : "point number unfit for a list: " + quotedField(c.nr));
  }
  // CSV and TSV carry every number.
  layout.numbersMustFitList = false;
  fields = {"P 1", "5000", "5000", "5300", "5400", "60", "55"};
  RowInput row;
  parseRow(fields, layout, false, row);
  EXPECT_TRUE(row.failure.empty()) << english(row.failure);
}

// After a row that trapped, the next row computes as if it came first.
// A spreadsheet's thousands: groups of exactly three digits after one no-break
// space each (U+00A0 or U+202F, as the line reader gives them), in the integer part only,
// read where the layout takes them (';' and tab input); any other no-break space
// is not a number with the hint, and a field without one stays a plain number.
TEST_F(RowParserTest, DigitGroupsOfSpreadsheets) {
  const std::string NBSP = "\xC2\xA0", NARROW = "\xE2\x80\xAF";
  struct GroupCase {
    std::string field;
    double value;  // NaN: not a number, with the hint when the field holds a no-break space
  };
  const double NOT = std::nan("");
  const GroupCase cases[] = {
      {"5" + NBSP + "812" + NBSP + "345,678", 5812345.678},
      {"5" + NARROW + "812" + NARROW + "345.5", 5812345.5},
      {"5" + NBSP + "812" + NARROW + "345", 5812345},
      {"-999" + NBSP + "000", -999000},
      {"+1" + NBSP + "000e3", 1e6},
      {"1" + NBSP + "000", 1000},
      {"5812,5", 5812.5},
      // Groups of other sizes, and the space anywhere else.
      {"1" + NBSP + "00", NOT},
      {"1" + NBSP + "0000", NOT},
      {"1000" + NBSP + "000", NOT},
      {NBSP + "100", NOT},
      {"100" + NBSP, NOT},
      {"1" + NBSP + NBSP + "000", NOT},
      {"1,5" + NBSP + "000", NOT},
      {"1" + NBSP + "000,000" + NBSP + "1", NOT},
      {"- 1" + NBSP + "000", NOT},
      {"1 000", NOT},
  };
  for (const bool groups : {true, false}) {
    RowLayout layout = defaultLayout(RowForm::Inline);
    layout.digitGroups = groups;
    for (const GroupCase& c : cases) {
      SCOPED_TRACE(c.field + (groups ? " with groups" : " without"));
      const std::vector<std::string_view> fields{"1", c.field, "5000", "5300", "5400", "60", "55"};
      RowInput row;
      parseRow(fields, layout, true, row);
      const bool spaced =
          c.field.find(NBSP) != std::string::npos || c.field.find(NARROW) != std::string::npos;
      if (!std::isnan(c.value) && (groups || !spaced)) {
        EXPECT_TRUE(row.failure.empty()) << english(row.failure);
        EXPECT_EQ(row.xA, c.value);
      } else {
        EXPECT_EQ(english(row.failure),
                  "not a number: " + quotedField(c.field) +
                      (spaced ? " (a no-break space may only part groups of three digits, in ';' "
                                "and tab files)"
                              : ""));
      }
    }
  }
  // A byte 0xA0 that ends another UTF-8 character is no space: no hint for U+0120.
  RowLayout layout = defaultLayout(RowForm::Inline);
  layout.digitGroups = true;
  const std::vector<std::string_view> fields{"1", "\xC4\xA0", "5000", "5300", "5400", "60", "55"};
  RowInput row;
  parseRow(fields, layout, true, row);
  EXPECT_EQ(english(row.failure), "not a number: \xC4\xA0");
}

// The groups of a point list's coordinates, in ';' and tab lists.
TEST_F(RowParserTest, DigitGroupsInAPointList) {
  const ListLayout layout;
  std::vector<std::string_view> fields;
  ListPoint point;
  EXPECT_EQ(english(readListPoint("1;5\xC2\xA0"
                                  "000,5;6\xE2\x80\xAF"
                                  "000",
                                  Separator::Semicolon, layout, fields, point)),
            "");
  EXPECT_EQ(point.x, 5000.5);
  EXPECT_EQ(point.y, 6000);
  EXPECT_EQ(english(readListPoint("1\t5\xC2\xA0"
                                  "000\t6000",
                                  Separator::Tab, layout, fields, point)),
            "");
  EXPECT_EQ(point.x, 5000);
  EXPECT_EQ(english(readListPoint("1 5\xC2\xA0"
                                  "000 6000",
                                  Separator::Blank, layout, fields, point)),
            "not a number: 5\xC2\xA0"
            "000 (a no-break space may only part groups of three digits, in ';' and tab files)");
}

TEST_F(RowParserTest, TrapLeavesTheEnvironmentCleanForTheNextRow) {
  const RowLayout layout = defaultLayout(RowForm::Inline);
  const QualitySettings quality;
  const auto compute = [&](std::vector<std::string_view> fields) {
    RowInput row;
    parseRow(fields, layout, false, row);
    EXPECT_TRUE(row.failure.empty()) << english(row.failure);
    Determination result;
    computeDetermination(row, quality, result);
    return result;
  };
  const Determination before = compute({"1", "5000", "5000", "5300", "5400", "60", "55"});
  ASSERT_TRUE(before.ok);
  const Determination trapped =
      compute({"2", "3226", "8516", "2639", "8665", "1.599e308", "1.473e308"});
  EXPECT_EQ(english(trapped.failure), "floating-point overflow");
#if !defined(WCIECIE_ENGINE_SOFT)
  // The x87 unit's control word is as loaded (the software engine has no state).
  EXPECT_EQ(currentControlWord() & 0x1F3F, LOADED_CONTROL_WORD & 0x1F3F);
#endif
  const Determination after = compute({"3", "5000", "5000", "5300", "5400", "60", "55"});
  ASSERT_TRUE(after.ok);
  EXPECT_EQ(after.data.xP, before.data.xP);
  EXPECT_EQ(after.data.yP, before.data.yP);
}

}  // namespace
