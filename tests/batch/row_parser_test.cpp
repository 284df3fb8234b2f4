// The row reader in-process: what a field must be to count as a number, how lines
// split, and which first lines are headers.
#include "app/batch/row_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/batch/message_text.h"
#include "app/batch/row_compute.h"
#include "numerics/extended_arithmetic.h"

namespace {

using namespace batch;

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

TEST_F(RowParserTest, SeparatorOfTheFirstLine) {
  EXPECT_EQ(detectSeparator("1;2,5;3"), Separator::Semicolon);
  EXPECT_EQ(detectSeparator("1,2,3"), Separator::Comma);
  EXPECT_EQ(detectSeparator("1 2\t3"), Separator::Blank);
}

TEST_F(RowParserTest, FieldsAndComments) {
  std::vector<std::string_view> fields;
  splitFields(contentOf(" a \t b  c # d e\r\n"), Separator::Blank, fields);
  EXPECT_EQ(fields, (std::vector<std::string_view>{"a", "b", "c"}));
  splitFields(contentOf("a; b ;;c\n"), Separator::Semicolon, fields);
  EXPECT_EQ(fields, (std::vector<std::string_view>{"a", "b", "", "c"}));
  splitFields("p 1\t2", Separator::Tab, fields);
  EXPECT_EQ(fields, (std::vector<std::string_view>{"p 1", "2"}));
  EXPECT_TRUE(isBlank(contentOf("  \t# only a comment\r\n")));
}

TEST_F(RowParserTest, HeaderNamesEveryColumnOnce) {
  RowLayout layout = defaultLayout(RowForm::Inline);
  std::vector<std::string_view> fields{"Beta", "NR", "alpha", "xa", "ya", "xb", "yb"};
  ASSERT_TRUE(readHeader(fields, RowForm::Inline, layout));
  EXPECT_EQ(layout.position[BETA], 0);
  EXPECT_EQ(layout.position[NR], 1);
  EXPECT_EQ(layout.position[M_ALPHA], -1);
  fields = {"nr", "xa", "xa"};
  EXPECT_FALSE(readHeader(fields, RowForm::Inline, layout));
  fields = {"nr", "a", "b", "alpha", "beta"};
  EXPECT_FALSE(readHeader(fields, RowForm::Inline, layout));
  EXPECT_TRUE(readHeader(fields, RowForm::Reference, layout));
  fields = {"1", "5000", "5000", "5300", "5400", "60", "55"};
  EXPECT_FALSE(readHeader(fields, RowForm::Inline, layout));
}

TEST_F(RowParserTest, HeaderWithoutARequiredColumnFailsEachRow) {
  RowLayout layout;
  std::vector<std::string_view> fields{"nr", "xa", "ya", "xb", "yb", "alpha"};
  ASSERT_TRUE(readHeader(fields, RowForm::Inline, layout));
  RowInput row;
  fields = {"1", "5000", "5000", "5300", "5400", "60"};
  parseRow(fields, layout, false, row);
  EXPECT_EQ(row.failure, "missing field: beta");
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
  };
  RowLayout layout = defaultLayout(RowForm::Inline);
  layout.listNumbers = true;
  std::vector<std::string_view> fields{"NR", "XA", "YA", "XB", "YB", "ALPHA", "BETA"};
  ASSERT_TRUE(readHeader(fields, RowForm::Inline, layout));
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.nr);
    fields = {c.nr, "5000", "5000", "5300", "5400", "x", "55"};
    RowInput row;
    parseRow(fields, layout, false, row);
    EXPECT_EQ(row.failure, c.fits ? "not a number: x" : REASON_UNFIT_FOR_LIST + quotedField(c.nr));
  }
  // CSV and TSV carry every number.
  layout.listNumbers = false;
  fields = {"P 1", "5000", "5000", "5300", "5400", "60", "55"};
  RowInput row;
  parseRow(fields, layout, false, row);
  EXPECT_EQ(row.failure, "");
}

// After a row that trapped, the next row computes as if it came first.
TEST_F(RowParserTest, TrapLeavesTheEnvironmentCleanForTheNextRow) {
  const RowLayout layout = defaultLayout(RowForm::Inline);
  const QualitySettings quality;
  const auto compute = [&](std::vector<std::string_view> fields) {
    RowInput row;
    parseRow(fields, layout, false, row);
    EXPECT_EQ(row.failure, "");
    Determination result;
    computeDetermination(row, quality, result);
    return result;
  };
  const Determination before = compute({"1", "5000", "5000", "5300", "5400", "60", "55"});
  ASSERT_TRUE(before.ok);
  const Determination trapped =
      compute({"2", "3226", "8516", "2639", "8665", "1.599e308", "1.473e308"});
  EXPECT_EQ(trapped.failure, "floating-point overflow");
  EXPECT_EQ(currentControlWord() & 0x1F3F, LOADED_CONTROL_WORD & 0x1F3F);
  const Determination after = compute({"3", "5000", "5000", "5300", "5400", "60", "55"});
  ASSERT_TRUE(after.ok);
  EXPECT_EQ(after.data.xP, before.data.xP);
  EXPECT_EQ(after.data.yP, before.data.yP);
}

}  // namespace
