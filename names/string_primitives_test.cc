/*
 * Checks where a joined string is cut and which bytes count as equal when case is ignored.
 */
#include "names/string_primitives.h"

#include <string>

#include "gtest/gtest.h"

namespace {

ShortString Repeat(char c, int count) {
  return ShortString(std::string(static_cast<size_t>(count), c));
}

TEST(ConcatTest, KeepsTheFirst255Bytes) {
  EXPECT_EQ(Concat("REPORT", ".401").view(), "REPORT.401");
  EXPECT_EQ(Concat("", "").length(), 0);
  // Only two of the four added bytes fit behind 253, so the text from offset 252 is the last 'a'
  // and ".4".
  ShortString joined = Concat(Repeat('a', 253), ".401");
  EXPECT_EQ(joined.length(), 255);
  EXPECT_EQ(joined.view().substr(252), "a.4");
}

TEST(EqualIgnoringCaseTest, FoldsOnlyAsciiLetters) {
  // The bytes e4 and c4 are not ASCII, so they are not folded.
  struct Case {
    std::string_view a, b;
    bool equal;
  } cases[] = {
      {"x.lis", "X.LIS", true}, {"R.Txt", "r.tXT", true},
      {"", "", true},           {"A.LIS", "A.LIS", true},
      {"A.LIS", "A.LI", false}, {"A.LIS", "B.LIS", false},
      {"@", "`", false},        {"[", "{", false},
      {"\xe4", "\xc4", false},  {"a/b", "A\\B", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualIgnoringCase(c.a, c.b), c.equal) << c.a << " " << c.b;
  }
}

}  // namespace
