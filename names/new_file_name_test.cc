/*
 * Checks the new-file names against a table, then over all attempts for distinctness, and finally
 * at the length limit. ForceExtension with "LIS" supplies the output name that the new names are
 * measured against.
 */
#include "names/new_file_name.h"

#include <set>
#include <string>

#include "gtest/gtest.h"
#include "names/force_extension.h"
#include "testing/support/path_names.h"

namespace {

// Attempt 0 has the plain "$$$"; later ones carry two digits, so 1 becomes "$01".
TEST(NewFileNameTest, IsTheNameWithTheExtensionOfAFileInTheMaking) {
  struct Case {
    const char* name;
    int attempt;
    const char* expected;
  } cases[] = {
      {"REPORT.TXT", 0, "REPORT.$$$"},
      {"REPORT.TXT", 1, "REPORT.$01"},
      {"REPORT.TXT", 42, "REPORT.$42"},
      {"REPORT.TXT", 99, "REPORT.$99"},
      {"REPORT", 0, "REPORT.$$$"},
      {"sub/v1.2/notes", 7, "sub/v1.2/notes.$07"},
      {"..\\X.LIS", 0, "..\\X.$$$"},
      {".notes", 0, ".$$$"},
  };
  for (const Case& c : cases) {
    PathName result;
    ASSERT_TRUE(NewFileName(NameOf(c.name), c.attempt, &result)) << c.name;
    EXPECT_EQ(result.view(), c.expected) << c.name << " " << c.attempt;
  }
}

TEST(NewFileNameTest, EveryAttemptHasANameOfItsOwnAsLongAsTheOutputName) {
  const PathName name("dir.d/REPORT.TXT");
  PathName output;
  ASSERT_TRUE(ForceExtension(name, "LIS", &output));
  // Duplicates collapse in the set, so its size tells whether every attempt gave another name.
  std::set<std::string> names;
  for (int attempt = 0; attempt < kNewFileNames; ++attempt) {
    PathName result;
    ASSERT_TRUE(NewFileName(name, attempt, &result));
    EXPECT_EQ(result.length(), output.length());
    EXPECT_TRUE(result.view().starts_with("dir.d/REPORT.$")) << attempt;
    names.emplace(result.view());
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(kNewFileNames));
}

TEST(NewFileNameTest, FitsWhereTheOutputNameFits) {
  // Up to the longest name, and one byte past it.
  for (int extra : {0, 1}) {
    // With extra 0 the derived name has exactly kMax bytes; with 1 it is one byte too long.
    const PathName name = NameOf(
        std::string(static_cast<size_t>(PathName::kMax - 4 + extra), 'n'));
    PathName output, result;
    bool fits = ForceExtension(name, "LIS", &output);
    // Both calls must agree, since "$05" and "LIS" are equally long.
    EXPECT_EQ(NewFileName(name, 5, &result), fits) << extra;
    EXPECT_EQ(result.empty(), !fits) << extra;
  }
}

}  // namespace
