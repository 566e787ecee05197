/*
 * Runs each positional edit over small tables of positions and counts, inside and outside the
 * text, and then checks the cut at 255 bytes where joined text grows too long.
 */
#include "testing/strreplace/string_edits.h"

#include <string>

#include "gtest/gtest.h"
#include "testing/strreplace/short_string.h"

namespace {

ShortString Repeat(char c, int count) {
  return ShortString(std::string(static_cast<size_t>(count), c));
}

TEST(ConcatTest, KeepsTheFirst255Bytes) {
  EXPECT_EQ(Concat("REPORT", ".401").view(), "REPORT.401");
  EXPECT_EQ(Concat("", "").length(), 0);
  ShortString joined = Concat(Repeat('a', 253), ".401");
  EXPECT_EQ(joined.length(), 255);
  // Offset 252 holds the last a, and the two bytes behind it are all of .401 that fits.
  EXPECT_EQ(joined.view().substr(252), "a.4");
}

TEST(PosTest, FindsFirstOccurrenceFromOne) {
  struct Case {
    const char* pattern;
    const char* text;
    int expected;
  } cases[] = {
      {"@UN@", "@UN@", 1}, {"@UN@", "A@UN@B@UN@", 2},
      {"UN", "un", 0},     {"", "abc", 0},
      {"", "", 0},         {"abc", "ab", 0},
      {"c", "abc", 3},     {"@@", "@ @@", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pos(c.pattern, c.text), c.expected)
        << c.pattern << " in " << c.text;
  }
}

// Index 6 lies just past the last byte of abcde and changes nothing, while index 4 with count 99
// removes the two bytes that are left.
TEST(DeleteTest, RemovesWithinTheString) {
  struct Case {
    int index;
    int count;
    const char* expected;
  } cases[] = {
      {1, 1, "bcde"},  {2, 2, "ade"},   {4, 99, "abc"},  {5, 1, "abcd"},
      {6, 1, "abcde"}, {0, 1, "abcde"}, {1, 0, "abcde"}, {2, -3, "abcde"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Delete("abcde", c.index, c.count).view(), c.expected)
        << c.index << "," << c.count;
  }
}

TEST(InsertTest, ClampsThePosition) {
  struct Case {
    int index;
    const char* expected;
  } cases[] = {
      {1, "XYabc"}, {0, "XYabc"}, {-2, "XYabc"}, {2, "aXYbc"},
      {3, "abXYc"}, {4, "abcXY"}, {99, "abcXY"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Insert("XY", "abc", c.index).view(), c.expected) << c.index;
  }
}

TEST(InsertTest, KeepsTheFirst255BytesOfTheJoinedText) {
  // Three bytes in front of 254 make 257, so the inserted text stays whole and the last two a
  // bytes are lost.
  ShortString text = Repeat('a', 254);
  ShortString result = Insert("XYZ", text, 1);
  EXPECT_EQ(result.length(), 255);
  EXPECT_EQ(result.view().substr(0, 4), "XYZa");

  // The insertion gives 81 bytes: 78 b, then X, Y and the last b. The narrower string keeps 79 and
  // so ends with X.
  FixedString<79> narrow(Insert("XY", Repeat('b', 79), 79));
  EXPECT_EQ(narrow.length(), 79);
  EXPECT_EQ(narrow.view().substr(77), "bX");
}

}  // namespace
