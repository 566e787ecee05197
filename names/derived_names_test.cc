/*
 * Checks the names derived from one named file: its backup, its output and the new-file names,
 * each with another extension on the same stem. Make fills a DerivedNames and says whether the
 * derived names fit; the accessors and NewFileName then read from that object, so Make comes first
 * in each test. The tests cover the spelling, the distinctness of the attempts and the length
 * limit.
 */
#include "names/derived_names.h"

#include <set>
#include <string>

#include "gtest/gtest.h"
#include "testing/support/path_names.h"

namespace {

// Only the last dot of the last part starts an extension: "A.B.C" keeps "A.B", while
// "sub/v1.2/notes" has none and grows. The name ".notes" is all extension, so nothing stays before
// the new dot.
TEST(DerivedNamesTest, ReplaceTheExtensionOfTheNamedFile) {
  struct Case {
    const char* name;
    const char* backup;
    const char* output;
    const char* new_file;
  } cases[] = {
      {"REPORT.TXT", "REPORT.401", "REPORT.LIS", "REPORT.$$$"},
      {"REPORT", "REPORT.401", "REPORT.LIS", "REPORT.$$$"},
      {"REPORT.", "REPORT.401", "REPORT.LIS", "REPORT.$$$"},
      {"A.B.C", "A.B.401", "A.B.LIS", "A.B.$$$"},
      {"R.LIS", "R.401", "R.LIS", "R.$$$"},
      {"R.401", "R.401", "R.LIS", "R.$$$"},
      {".notes", ".401", ".LIS", ".$$$"},
      {"", ".401", ".LIS", ".$$$"},
      {"sub/v1.2/notes", "sub/v1.2/notes.401", "sub/v1.2/notes.LIS",
       "sub/v1.2/notes.$$$"},
      {"DIR.X\\REPORT.TXT", "DIR.X\\REPORT.401", "DIR.X\\REPORT.LIS",
       "DIR.X\\REPORT.$$$"},
      {"x.d/", "x.d/.401", "x.d/.LIS", "x.d/.$$$"},
      {"..\\X.LIS", "..\\X.401", "..\\X.LIS", "..\\X.$$$"},
  };
  for (const Case& c : cases) {
    DerivedNames names;
    ASSERT_TRUE(DerivedNames::Make(NameOf(c.name), &names)) << c.name;
    EXPECT_EQ(names.named().view(), c.name);
    EXPECT_EQ(names.backup().view(), c.backup) << c.name;
    EXPECT_EQ(names.output().view(), c.output) << c.name;
    // The former content shows that NewFileName replaces the whole name.
    PathName new_file("junk");
    names.NewFileName(0, &new_file);
    EXPECT_EQ(new_file.view(), c.new_file) << c.name;
  }
}

TEST(DerivedNamesTest, EveryAttemptHasANewFileNameOfItsOwn) {
  DerivedNames names;
  ASSERT_TRUE(DerivedNames::Make(PathName("dir.d/REPORT.TXT"), &names));
  // One-digit attempts get a leading zero, which keeps the extension at three bytes; 9 and 10
  // stand on either side of the change.
  struct Case {
    int attempt;
    const char* expected;
  } cases[] = {
      {0, "dir.d/REPORT.$$$"},  {1, "dir.d/REPORT.$01"},
      {7, "dir.d/REPORT.$07"},  {9, "dir.d/REPORT.$09"},
      {10, "dir.d/REPORT.$10"}, {42, "dir.d/REPORT.$42"},
      {99, "dir.d/REPORT.$99"},
  };
  for (const Case& c : cases) {
    PathName result;
    names.NewFileName(c.attempt, &result);
    EXPECT_EQ(result.view(), c.expected) << c.attempt;
  }
  // A set drops duplicates, so its final size equals kNewFileNames only if no two attempts share a
  // name.
  std::set<std::string> all;
  for (int attempt = 0; attempt < kNewFileNames; ++attempt) {
    PathName result;
    names.NewFileName(attempt, &result);
    EXPECT_EQ(result.length(), names.output().length());
    EXPECT_TRUE(result.view().starts_with("dir.d/REPORT.$")) << attempt;
    all.emplace(result.view());
  }
  EXPECT_EQ(all.size(), static_cast<size_t>(kNewFileNames));
}

TEST(DerivedNamesTest, AreMadeUpToTheLongestNameAndNeverCut) {
  // Four bytes are left for the dot and the extension, so each derived name has exactly kMax
  // bytes.
  const std::string longest(static_cast<size_t>(PathName::kMax - 4), 'n');
  DerivedNames names;
  ASSERT_TRUE(DerivedNames::Make(NameOf(longest), &names));
  EXPECT_EQ(names.output().view(), longest + ".LIS");
  EXPECT_EQ(names.backup().view(), longest + ".401");
  PathName new_file;
  names.NewFileName(99, &new_file);
  EXPECT_EQ(new_file.view(), longest + ".$99");

  // An extension of three bytes keeps the longest name's length.
  const std::string with_extension = longest + ".TXT";
  ASSERT_TRUE(DerivedNames::Make(NameOf(with_extension), &names));
  EXPECT_EQ(names.output().view(), longest + ".LIS");

  // These names fit a PathName themselves, but with the new extension they would be one, four and
  // one bytes too long.
  for (const std::string& too_long :
       {longest + "n", "a.b/" + longest, longest + "n.TX"}) {
    // Filled first, so that the empty names below must come from the failing Make.
    ASSERT_TRUE(DerivedNames::Make(PathName("R.TXT"), &names));
    EXPECT_FALSE(DerivedNames::Make(NameOf(too_long), &names))
        << too_long.size();
    EXPECT_TRUE(names.named().empty());
    EXPECT_TRUE(names.backup().empty());
    EXPECT_TRUE(names.output().empty());
  }
}

}  // namespace
