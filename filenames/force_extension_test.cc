/*
 * Checks ForceExtension on names with and without an extension, at the limit of the search behind
 * the dot and at the limit of a ShortString, and checks HasExtension, which finds the dot, on its
 * own.
 */
#include "filenames/force_extension.h"

#include <cstdint>
#include <string>

#include "filenames/has_extension.h"
#include "gtest/gtest.h"

namespace {

std::string Repeat(char c, int count) {
  return std::string(static_cast<size_t>(count), c);
}

// A slash is no separator, so in "DIR.X/REPORT" all that follows the dot counts as extension and
// goes.
TEST(ForceExtensionTest, ReplacesOrAddsTheExtension) {
  struct Case {
    std::string name;
    std::string expected;
  } cases[] = {
      {"REPORT", "REPORT.401"},
      {"REPORT.TXT", "REPORT.401"},
      {"REPORT.", "REPORT.401"},
      {"A.B.C", "A.B.401"},
      {"DIR.X\\REPORT", "DIR.X\\REPORT.401"},
      {"DIR.X\\REPORT.TXT", "DIR.X\\REPORT.401"},
      {"..\\REPORT", "..\\REPORT.401"},
      {"C:REPORT", "C:REPORT.401"},
      {"DIR.X/REPORT", "DIR.401"},
      {"", ".401"},
      // The 64th byte behind the dot is still searched; the 65th is not.
      {"X." + Repeat('a', 63) + "\\Y", "X." + Repeat('a', 63) + "\\Y.401"},
      {"X." + Repeat('a', 64) + "\\Y", "X.401"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ForceExtension(ShortString(c.name), "401").view(), c.expected)
        << c.name;
  }
}

TEST(ForceExtensionTest, ResultIsNotCutToAPathName) {
  std::string name = Repeat('N', 79);
  EXPECT_EQ(ForceExtension(ShortString(name), "LIS").view(), name + ".LIS");

  // 253 bytes and ".401" make 257; a ShortString holds 255, so the last two are cut.
  std::string longest = Repeat('N', 253);
  EXPECT_EQ(ForceExtension(ShortString(longest), "401").view(), longest + ".4");
}

// In "DIR.X\REPORT" the dot at 4 is reported though the backslash behind it makes the answer
// false.
TEST(HasExtensionTest, ReportsTheLastDotEvenWithoutAnExtension) {
  struct Case {
    const char* name;
    bool expected;
    uint16_t dot;
  } cases[] = {
      {"REPORT", false, 0},        {"", false, 0},
      {"A.B.C", true, 4},          {"REPORT.", true, 7},
      {"DIR.X\\REPORT", false, 4}, {".\\A", false, 1},
  };
  for (const Case& c : cases) {
    // A value no case expects, so a position left unset shows, even where the answer is false.
    uint16_t dot = 99;
    EXPECT_EQ(HasExtension(c.name, &dot), c.expected) << c.name;
    EXPECT_EQ(dot, c.dot) << c.name;
  }
}

}  // namespace
