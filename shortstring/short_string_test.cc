/*
 * Checks that a bounded string keeps the leading bytes that fit, widens without loss and compares
 * byte for byte.
 */
#include "shortstring/short_string.h"

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(ShortStringTest, KeepsItsFirstBytesUpToTheMaximum) {
  std::string long_text(300, 'x');
  // Index 254 is the last byte kept, so a cut one byte early would lose the 'y'.
  long_text[254] = 'y';
  ShortString s(long_text);
  EXPECT_EQ(s.length(), 255);
  EXPECT_EQ(s.view(), long_text.substr(0, 255));

  PathName name(s);
  EXPECT_EQ(name.length(), 79);
  EXPECT_EQ(name.view(), long_text.substr(0, 79));
}

TEST(ShortStringTest, WideningKeepsEveryByte) {
  PathName name("REPORT.TXT");
  ShortString wide = name;
  EXPECT_EQ(wide.view(), "REPORT.TXT");
  EXPECT_TRUE(wide == name);
}

TEST(ShortStringTest, BytesAreComparedExactly) {
  EXPECT_FALSE(ShortString("UN") == ShortString("un"));
  EXPECT_FALSE(ShortString("UN") == ShortString("UN "));
  // The explicit count carries the NUL into the string.
  ShortString with_nul(std::string_view("a\0b", 3));
  EXPECT_EQ(with_nul.length(), 3);
  EXPECT_FALSE(with_nul == ShortString("a"));
}

}  // namespace
