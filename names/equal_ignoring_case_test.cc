/*
 * Runs pairs of strings through the comparison.
 */
#include "names/equal_ignoring_case.h"

#include <string_view>

#include "gtest/gtest.h"

namespace {

// The pairs "@" and "`", and "[" and "{", lie 32 apart as the two cases of a letter do, yet must
// stay different.
TEST(EqualIgnoringCaseTest, FoldsOnlyAsciiLetters) {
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
