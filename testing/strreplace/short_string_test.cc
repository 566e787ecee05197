/*
 * Checks the inline string where its rules change: the cut at the capacity, lengths that need a
 * second byte, conversion between capacities, and comparison that heeds case, length and NUL
 * bytes.
 */
#include "testing/strreplace/short_string.h"

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(ShortStringTest, KeepsItsFirstBytesUpToTheMaximum) {
  std::string long_text(300, 'x');
  // The last byte kept differs from the others, so a copy that stops early or is shifted shows.
  long_text[254] = 'y';
  ShortString s(long_text);
  EXPECT_EQ(s.length(), 255);
  EXPECT_EQ(s.view(), long_text.substr(0, 255));

  FixedString<79> narrow(s);
  EXPECT_EQ(narrow.length(), 79);
  EXPECT_EQ(narrow.view(), long_text.substr(0, 79));
}

TEST(ShortStringTest, ALengthBeyond255TakesTwoBytes) {
  // The system's string keeps its single length byte.
  EXPECT_EQ(sizeof(ShortString), 256u);

  // Lengths whose low byte is 0, 1 or all ones, up to the capacity.
  using Wide = FixedString<4095>;
  // Held in one byte, 256 would read back as 0 and 257 as 1.
  for (int length : {256, 257, 511, 4000, Wide::kMax}) {
    std::string text(static_cast<size_t>(length), 'p');
    text.back() = 'q';
    Wide name(text);
    EXPECT_EQ(name.length(), length);
    EXPECT_EQ(name.view(), text);
  }
  std::string too_long(static_cast<size_t>(Wide::kMax) + 300, 'r');
  EXPECT_EQ(Wide(too_long).length(), Wide::kMax);

  Wide name;
  name.set_length(300);
  EXPECT_EQ(name.length(), 300);
  // One more than the capacity, 4096, is cut to 4095 just as a longer text is.
  name.set_length(Wide::kMax + 1);
  EXPECT_EQ(name.length(), Wide::kMax);
}

TEST(ShortStringTest, WideningKeepsEveryByte) {
  using Wide = FixedString<4095>;
  ShortString line(std::string(255, 'w'));
  Wide wide = line;
  EXPECT_EQ(wide.view(), line.view());
  EXPECT_TRUE(wide == line);

  std::string long_text(1000, 'n');
  // Narrowing has to be asked for, and it cuts the 1000 bytes to 255.
  ShortString cut(Wide{long_text});
  EXPECT_EQ(cut.view(), long_text.substr(0, 255));
}

TEST(ShortStringTest, BytesAreComparedExactly) {
  EXPECT_FALSE(ShortString("UN") == ShortString("un"));
  EXPECT_FALSE(ShortString("UN") == ShortString("UN "));
  // The size is given because a C string would end at the NUL and leave only its first byte.
  ShortString with_nul(std::string_view("a\0b", 3));
  EXPECT_EQ(with_nul.length(), 3);
  EXPECT_FALSE(with_nul == ShortString("a"));
}

}  // namespace
