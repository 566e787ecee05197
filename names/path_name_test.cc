/*
 * Checks that Make stores a name completely or leaves it empty, and that bytes and case are kept.
 */
#include "names/path_name.h"

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(PathNameTest, TakesANameWholeOrNotAtAll) {
  // The sizes 255 and 256 lie on either side of what a one-byte length could hold.
  for (size_t size : {size_t{0}, size_t{1}, size_t{255}, size_t{256},
                      static_cast<size_t>(PathName::kMax)}) {
    std::string text(size, 'n');
    // A different last byte makes a lost end visible.
    if (size > 0) text.back() = 'e';
    PathName name;
    ASSERT_TRUE(PathName::Make(text, &name)) << size;
    EXPECT_EQ(name.view(), text);
    EXPECT_EQ(name.length(), static_cast<int>(size));
  }
  PathName name("SET.TXT");
  std::string too_long(static_cast<size_t>(PathName::kMax) + 1, 'r');
  EXPECT_FALSE(PathName::Make(too_long, &name));
  EXPECT_TRUE(name.empty()) << "nothing cut is left behind";
}

TEST(PathNameTest, KeepsEveryByte) {
  PathName name;
  // The explicit size is needed, as the text holds a NUL.
  const std::string text("a\0b/\xff.TXT", 9);
  ASSERT_TRUE(PathName::Make(text, &name));
  EXPECT_EQ(name.view(), text);
  EXPECT_EQ(PathName("REPORT.TXT").view(), "REPORT.TXT");
  EXPECT_FALSE(PathName("R.TXT") == PathName("r.txt"));
}

}  // namespace
