/*
 * Checks how ForceExtension picks the dot to cut at, what it does at the length limit and that it
 * can work in place; the last test looks at HasExtension, which makes that choice. The tables of
 * names share ExpectBackupNames, which forces the extension "401" on each name and compares the
 * result. Lengths are worked out from PathName::kMax, so the tests follow the platform's limit.
 */
#include "names/force_extension.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "gtest/gtest.h"
#include "names/has_extension.h"
#include "testing/support/path_names.h"

namespace {

std::string Repeat(char c, int count) {
  return std::string(static_cast<size_t>(count), c);
}

struct Case {
  std::string name;
  std::string expected;
};

// Each name through ForceExtension with the backup extension.
template <size_t kCount>
void ExpectBackupNames(const Case (&cases)[kCount]) {
  for (const Case& c : cases) {
    // A result that is not empty beforehand shows that the old bytes do not survive.
    PathName result("junk");
    EXPECT_TRUE(ForceExtension(NameOf(c.name), "401", &result)) << c.name;
    EXPECT_EQ(result.view(), c.expected) << c.name;
  }
}

// All that follows the last dot is the extension, however long: 64 bytes behind "X." are dropped
// whole. A backslash behind the dot, even 64 bytes on, makes the name one without an extension.
TEST(ForceExtensionTest, NamesWithoutASlashGiveTheirFormerResults) {
  const Case cases[] = {
      {"REPORT", "REPORT.401"},
      {"REPORT.TXT", "REPORT.401"},
      {"REPORT.", "REPORT.401"},
      {"A.B.C", "A.B.401"},
      {"DIR.X\\REPORT", "DIR.X\\REPORT.401"},
      {"DIR.X\\REPORT.TXT", "DIR.X\\REPORT.401"},
      {"..\\REPORT", "..\\REPORT.401"},
      {"C:REPORT", "C:REPORT.401"},
      {"", ".401"},
      // A last part of 64 bytes behind the dot.
      {"X." + Repeat('a', 63) + "\\Y", "X." + Repeat('a', 63) + "\\Y.401"},
      {"X." + Repeat('a', 64), "X.401"},
      {Repeat('N', 79), Repeat('N', 79) + ".401"},
  };
  ExpectBackupNames(cases);
}

// Either separator ends a directory name, also where both occur: in "a.b/c.d\e" the last dot
// belongs to "c.d", so the extension is added at the end.
TEST(ForceExtensionTest, TheSlashSeparatesDirectories) {
  const Case cases[] = {
      {"DIR.X/REPORT", "DIR.X/REPORT.401"},
      {"DIR.X/REPORT.TXT", "DIR.X/REPORT.401"},
      {"./X", "./X.401"},
      {"../X", "../X.401"},
      {"./sub/README", "./sub/README.401"},
      {"../n3/sub/Y", "../n3/sub/Y.401"},
      {"notes.d/REPORT", "notes.d/REPORT.401"},
      {"/home/a.b/c.d/notes.txt", "/home/a.b/c.d/notes.401"},
      {"a.b/c.d\\e", "a.b/c.d\\e.401"},
      {"a.b\\c.d/e", "a.b\\c.d/e.401"},
      {"x.d/", "x.d/.401"},
  };
  ExpectBackupNames(cases);
}

TEST(ForceExtensionTest, TheWholeLastPartIsSearchedForASeparator) {
  // Long parts, as far as the platform's names reach.
  const int last = std::min(3000, PathName::kMax - 8);
  // Two parts of this length, the slash and ".TXT" make at most kMax bytes, hence the 5 and the
  // halving.
  const int part = std::min(300, (PathName::kMax - 5) / 2);
  const Case cases[] = {
      // Separators 65 or more bytes behind the dot still count.
      {"X." + Repeat('a', 64) + "\\Y", "X." + Repeat('a', 64) + "\\Y.401"},
      {"notes.d/" + Repeat('n', 70), "notes.d/" + Repeat('n', 70) + ".401"},
      {"d.v/" + Repeat('f', last), "d.v/" + Repeat('f', last) + ".401"},
      {Repeat('d', part) + "/" + Repeat('f', part) + ".TXT",
       Repeat('d', part) + "/" + Repeat('f', part) + ".401"},
  };
  ExpectBackupNames(cases);
}

TEST(ForceExtensionTest, ADerivedNameIsNeverCut) {
  const int longest = PathName::kMax;
  // The longest name with an extension keeps its length.
  std::string name = Repeat('N', longest - 4) + ".TXT";
  PathName result;
  ASSERT_TRUE(ForceExtension(NameOf(name), "LIS", &result));
  EXPECT_EQ(result.view(), Repeat('N', longest - 4) + ".LIS");

  // Without an extension, the name grows by four bytes.
  name = "d.v/" + Repeat('N', longest - 8);
  // The name has kMax - 4 bytes, so the result fills a PathName exactly.
  ASSERT_TRUE(ForceExtension(NameOf(name), "401", &result));
  EXPECT_EQ(result.view(), name + ".401");
  // Each name still fits a PathName, with kMax - 3 or kMax bytes; only the derived name is too
  // long, by one or four bytes.
  for (const std::string& too_long :
       {name + "N", name + "NNNN", "a.b/" + name}) {
    // Set anew for each name, as the failure before has emptied it.
    result = PathName("junk");
    EXPECT_FALSE(ForceExtension(NameOf(too_long), "401", &result))
        << too_long.size();
    EXPECT_TRUE(result.empty());
  }
}

TEST(ForceExtensionTest, TheResultCanBeTheNameItself) {
  PathName name("A.B.TXT");
  // The new extension is longer than the old one, so the name also grows while it is both source
  // and result.
  ASSERT_TRUE(ForceExtension(name, "LONGER", &name));
  EXPECT_EQ(name.view(), "A.B.LONGER");
}

TEST(HasExtensionTest, ReportsTheLastDotEvenWithoutAnExtension) {
  struct Case {
    const char* name;
    bool expected;
    uint16_t dot;
  } cases[] = {
      {"REPORT", false, 0},        {"", false, 0},
      {"A.B.C", true, 4},          {"REPORT.", true, 7},
      {"DIR.X\\REPORT", false, 4}, {".\\A", false, 1},
      {"DIR.X/REPORT", false, 4},  {"./A", false, 1},
      {"a/b.c", true, 4},
  };
  for (const Case& c : cases) {
    // No row expects 99, so a position left unset would show.
    uint16_t dot = 99;
    EXPECT_EQ(HasExtension(NameOf(c.name), &dot), c.expected) << c.name;
    EXPECT_EQ(dot, c.dot) << c.name;
  }
}

}  // namespace
