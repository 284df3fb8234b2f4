// The folder a replaced -o FILE lives in, in-process: the temporary is made there
// and its permissions are checked there, so a wrong folder refuses a good FILE (or
// puts the temporary on another file system, where the final rename fails).
#include "app/batch/system/output_target.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FolderCase {
  const char* path;
  const char* folder;
};

class FolderOf : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderOf, TheFolderTheFileIsIn) {
  EXPECT_EQ(batch::folderOf(GetParam().path), GetParam().folder) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(Paths, FolderOf,
                         ::testing::Values(
                             // A file directly in the root folder: its folder is "/", never ""
                             // (which no system call takes) nor ".".
                             FolderCase{"/results.csv", "/"}, FolderCase{"//results.csv", "/"},
                             FolderCase{"/data/results.csv", "/data"},
                             FolderCase{"results.csv", "."}, FolderCase{"./results.csv", "."},
                             FolderCase{"data/results.csv", "data"},
                             FolderCase{"a/b/results.csv", "a/b"},
                             FolderCase{"../results.csv", ".."}));

}  // namespace
