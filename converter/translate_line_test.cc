/*
 * Checks translation on whole lines: chosen ones with overlapping, unknown or incomplete markers,
 * then each code of the table by itself, and last a line of 255 bytes.
 */
#include "converter/translate_line.h"

#include <string>

#include "converter/marker_codes.h"
#include "gtest/gtest.h"

namespace {

TEST(TranslateLineTest, RewritesMarkersInTableOrder) {
  // In "@UL@UF@UN@", UN goes first and takes the "@" it shares with UF; "@UF#" then matches
  // nothing, while "@UL@" still does.
  struct Case {
    // A std::string can hold NULs: the last case is 11 bytes, with one NUL in the middle and the
    // literal's own at the end.
    std::string line;
    std::string expected;
  } cases[] = {
      {"Date @DD@.@DM@.@DY@", "Date #DD#.#DM#.#DY#"},
      {"Total @TN@", "Total #TN#"},
      {"", ""},
      {"no markers here", "no markers here"},
      {"one @ only", "one @ only"},
      {"@un@ @XX@ @@ @U@", "@un@ @XX@ @@ @U@"},
      {"@@UN@@", "@#UN#@"},
      {"@UN@UF@", "#UN#UF@"},
      {"@UF@UN@", "@UF#UN#"},
      {"@UN@UN@", "#UN#UN@"},
      {"@UL@UF@UN@", "#UL#UF#UN#"},
      {"@T@TA@", "@T#TA#"},
      {"@D@D@", "#D#D@"},
      {"@C@CT@", "#C#CT@"},
      {std::string("a@UN@\0@UN@", 11), std::string("a#UN#\0#UN#", 11)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslateLine(ShortString(c.line)).view(), c.expected)
        << c.line;
  }
}

TEST(TranslateLineTest, RewritesEveryCode) {
  for (const FixedString<2>& code : MarkerCodes) {
    std::string marker = "@" + std::string(code.view()) + "@";
    std::string written = "#" + std::string(code.view()) + "#";
    EXPECT_EQ(TranslateLine(ShortString(" " + marker + " ")).view(),
              " " + written + " ");
  }
}

TEST(TranslateLineTest, KeepsTheLengthOfAFullLine) {
  std::string line(251, 'x');
  line += "@CY@";
  ShortString translated = TranslateLine(ShortString(line));
  EXPECT_EQ(translated.length(), 255);
  EXPECT_EQ(translated.view(), std::string(251, 'x') + "#CY#");
}

}  // namespace
