/*
 * Checks one replacement and repeated replacement against literal results, then at the 255-byte
 * limit and with replacements that contain their own pattern. The short cases share one table, and
 * each row runs both functions on the same strings, so it shows where one pass and many passes
 * differ.
 */
#include "testing/strreplace/replace.h"

#include <string>

#include "gtest/gtest.h"

namespace {

std::string Repeat(char c, int count) {
  return std::string(static_cast<size_t>(count), c);
}

struct Case {
  std::string subject;
  std::string pattern;
  std::string replacement;
  std::string first;  // expected from ReplaceFirst
  std::string all;    // expected from ReplaceAll
};

TEST(ReplaceTest, FirstAndAllOccurrences) {
  const Case cases[] = {
      {"A@UN@B@UN@", "@UN@", "#UN#", "A#UN#B@UN@", "A#UN#B#UN#"},
      {"@UN@UN@", "@UN@", "#UN#", "#UN#UN@", "#UN#UN@"},
      {"x@un@", "@UN@", "#UN#", "x@un@", "x@un@"},
      {"abc", "", "X", "abc", "abc"},
      {"", "@UN@", "#UN#", "", ""},
      {"", "", "", "", ""},
      {"abc", "abc", "", "", ""},
      {"aaa", "a", "bb", "bbaa", "bbbbbb"},
      {"abab", "ab", "b", "bab", "bb"},
      // Each pass searches again from the start, so a pattern formed anew by
      // a replacement is replaced as well.
      {"aab", "ab", "b", "ab", "b"},
  };
  for (const Case& c : cases) {
    ShortString subject(c.subject), pattern(c.pattern),
        replacement(c.replacement);
    EXPECT_EQ(ReplaceFirst(subject, pattern, replacement).view(), c.first)
        << c.subject << " / " << c.pattern << " / " << c.replacement;
    EXPECT_EQ(ReplaceAll(subject, pattern, replacement).view(), c.all)
        << c.subject << " / " << c.pattern << " / " << c.replacement;
    EXPECT_EQ(subject.view(), c.subject) << "the subject is a copy";
  }
}

TEST(ReplaceTest, ReplacesOnlyWhenTheResultFits) {
  std::string full_text = Repeat('x', 251) + "@UN@";
  ShortString full(full_text);
  EXPECT_EQ(ReplaceFirst(full, "@UN@", "#UN#").view(),
            Repeat('x', 251) + "#UN#");

  // These are 254 bytes with one @ at the end: three bytes in its place would make 256 and are
  // refused, two make exactly 255.
  std::string almost_text = Repeat('x', 253) + "@";
  ShortString almost(almost_text);
  EXPECT_EQ(ReplaceFirst(almost, "@", "###").view(), almost.view());
  ShortString fitted = ReplaceFirst(almost, "@", "##");
  EXPECT_EQ(fitted.length(), 255);
  EXPECT_EQ(fitted.view(), Repeat('x', 253) + "##");
}

TEST(ReplaceTest, AllEndsWhenTheReplacementHoldsThePattern) {
  // Repeating ReplaceFirst alone would never end on these.
  EXPECT_EQ(ReplaceAll("a@b", "@", "@").view(), "a@b");
  // Each pass adds one byte until 255 are reached; the next would make 256, so ReplaceFirst
  // returns its input and the loop stops.
  ShortString grown = ReplaceAll("@", "@", "@@");
  EXPECT_EQ(grown.view(), Repeat('@', 255));
  // The first @ stands right behind the x bytes, so each pass puts one more x in front of it, and
  // 55 passes take 200 bytes to 255.
  ShortString long_subject(Repeat('@', 200));
  EXPECT_EQ(ReplaceAll(long_subject, "@", "x@").view(),
            Repeat('x', 55) + Repeat('@', 200));
}

}  // namespace
