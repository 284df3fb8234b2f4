// Every statement of the dialogue has a check of its own, and every entry's store a
// trap site of its own, so a failure's location tells where in the dialogue it
// happened.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "forked_run.h"

namespace {

struct Seen {
  CodeAddress where;
  char className[32];
};

Seen* seen = nullptr;

[[noreturn]] void recordAndExit(const Exception& failure, CodeAddress where) {
  seen->where = where;
  std::snprintf(seen->className, sizeof seen->className, "%s", failure.className());
  platform::exitProcess(1);
}

// The worked run's entries with entry `entry` (1 to 6) replaced.
std::string inputWith(int entry, const std::string& text) {
  std::vector<std::string> lines = {"5000", "5000", "5300", "5400", "60", "55"};
  lines[static_cast<std::size_t>(entry - 1)] = text;
  std::string input;
  for (const std::string& line : lines) input += line + "\n";
  return input + "\n";
}

Seen failureOf(const std::string& input) {
  seen = forked_run::sharedValue<Seen>();
  EXPECT_EQ(forked_run::runDialogueInChild(input, [] { forked_run::startUpWith(recordAndExit); })
                .exitCode,
            1);
  return *seen;
}

std::set<CodeAddress> locationsFor(const std::string& entryText, const char* className) {
  std::set<CodeAddress> locations;
  for (int entry = 1; entry <= 6; ++entry) {
    const Seen failure = failureOf(inputWith(entry, entryText));
    EXPECT_STREQ(failure.className, className) << "entry " << entry;
    locations.insert(failure.where);
  }
  return locations;
}

TEST(CheckSites, BadEntryAtEachPromptFailsAtItsOwnCheck) {
  const std::set<CodeAddress> checks = locationsFor("x", "EInOutError");
  EXPECT_EQ(checks.size(), 6u);
  EXPECT_EQ(checks.count(0), 0u);
}

TEST(CheckSites, SameCheckSameLocation) {
  EXPECT_EQ(failureOf(inputWith(3, "bad")).where, failureOf(inputWith(3, "worse")).where);
}

TEST(CheckSites, EachEntryStoreTrapsAtItsOwnSite) {
  const std::set<CodeAddress> stores = locationsFor("1e400", "EOverflow");
  EXPECT_EQ(stores.size(), 6u);
  const std::set<CodeAddress> checks = locationsFor("x", "EInOutError");
  for (CodeAddress store : stores) EXPECT_EQ(checks.count(store), 0u);
}

// The two differences are stored one after the other, each checked where it is
// stored.
TEST(CheckSites, DifferencesTrapAtTheirOwnStores) {
  const Seen dx = failureOf("-1e308\n0\n1e308\n0\n60\n55\n\n");
  const Seen dy = failureOf("0\n-1e308\n0\n1e308\n60\n55\n\n");
  EXPECT_STREQ(dx.className, "EOverflow");
  EXPECT_STREQ(dy.className, "EOverflow");
  EXPECT_NE(dx.where, dy.where);
}

}  // namespace
