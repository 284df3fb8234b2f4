// Reference vectors from an exact rational model of the program's arithmetic
// (tests/data/read.tsv and write.tsv), checked bit for bit: every token's value,
// error position and stored double, and every written text.
#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/number_io.h"
#include "extended_bits.h"
#include "numerics/extended_arithmetic.h"
#include "numerics/number_text.h"
#include "support/failure_capture.h"

namespace {

std::vector<std::vector<std::string>> readTable(const char* name) {
  std::ifstream file(std::string(WCIECIE_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(file, line)) {
    // Column names follow "# "; a row whose token is the character # itself is data.
    if (line.empty() || line.starts_with("# ")) continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    // The last field of write.tsv may hold anything but a line end, so only the
    // first three tabs split.
    for (int i = 0; i < 3; ++i) {
      const std::size_t tab = line.find('\t', start);
      if (tab == std::string::npos) break;
      fields.push_back(line.substr(start, tab - start));
      start = tab + 1;
    }
    fields.push_back(line.substr(start));
    rows.push_back(fields);
  }
  return rows;
}

class ReferenceVectors : public FailureTest {};

TEST_F(ReferenceVectors, ReadingGivesTheModelsValuesPositionsAndStoredDoubles) {
  const auto rows = readTable("read.tsv");
  ASSERT_GT(rows.size(), 2000u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 4u);
    const std::string& token = row[0];
    if (row[1] == "-") {  // the scaling overflows the extended range
      const RaisedFailure failure = captureFailure([&] { textToReal(token.data(), token.size()); });
      EXPECT_EQ(failure.className, "EOverflow") << token;
      continue;
    }
    const TextToRealResult result = textToReal(token.data(), token.size());
    EXPECT_EQ(result.errorPosition, std::stoi(row[1])) << token;
    EXPECT_EQ(formatBits(result.value), row[2]) << token;
    if (row[3] == "overflow") {
      const RaisedFailure failure = captureFailure([&] { storeDouble(result.value); });
      EXPECT_EQ(failure.className, "EOverflow") << token;
    } else {
      char stored[17];
      std::snprintf(
          stored, sizeof stored, "%016llX",
          static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(storeDouble(result.value))));
      EXPECT_EQ(stored, row[3]) << token;
    }
  }
}

// The model's texts are those of realToText, filled up to at most 255 characters;
// writeReal puts the blanks of a wider field in front of them.
TEST_F(ReferenceVectors, WritingGivesTheModelsTexts) {
  const auto rows = readTable("write.tsv");
  ASSERT_GT(rows.size(), 2000u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 4u);
    const Extended value = parseBits(row[0]);
    const int width = std::stoi(row[1]);
    const int decimals = std::stoi(row[2]);
    const std::string& expected = row[3];
    const NumberText text = realToText(value, width, decimals);
    EXPECT_EQ(std::string(text.text, static_cast<std::size_t>(text.length)), expected)
        << row[0] << " width " << width << " decimals " << decimals;

    StringOutput out;
    writeReal(out, value, width, decimals);
    const std::size_t fieldBlanks =
        width > static_cast<int>(expected.size()) ? width - expected.size() : 0;
    EXPECT_EQ(out.text, std::string(fieldBlanks, ' ') + expected) << row[0] << " width " << width;
  }
}

}  // namespace
