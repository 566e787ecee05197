#include "converter/translation/translate_line.h"

#include <random>
#include <string>

#include "converter/translation/marker_codes.h"
#include "gtest/gtest.h"
#include "testing/support/translate_line_by_passes.h"

namespace {

TEST(TranslateLineTest, RewritesMarkersInTableOrder) {
  struct Case {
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
      {std::string("a@UN@\0@UN@", 10), std::string("a#UN#\0#UN#", 10)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslateLine(ShortString(c.line)).view(), c.expected) << c.line;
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

TEST(TranslateLineTest, AgreesWithTheCodeByCodePassesOnEveryShortLine) {
  // Every line of up to 6 bytes over the letters of the codes, "@" and one
  // byte that is in no code.
  const char alphabet[] = "@UNFTADx";
  const int symbols = 8;
  for (int length = 0; length <= 6; ++length) {
    int total = 1;
    for (int i = 0; i < length; ++i) total *= symbols;
    std::string line(static_cast<size_t>(length), ' ');
    for (int n = 0; n < total; ++n) {
      for (int i = 0, rest = n; i < length; ++i, rest /= symbols) {
        line[static_cast<size_t>(i)] = alphabet[rest % symbols];
      }
      ShortString subject(line);
      ASSERT_EQ(TranslateLine(subject).view(),
                TranslateLineByPasses(subject).view())
          << line;
    }
  }
}

TEST(TranslateLineTest, AgreesWithTheCodeByCodePassesOnRandomLines) {
  std::mt19937 random(20261224);
  // Pieces that make markers, chains of shared "@" and near misses.
  std::vector<std::string> pieces = {"@", "@@", "x", "un", "XX", "#"};
  for (const auto& code : MarkerCodes) {
    pieces.push_back(std::string(code.view()));
    pieces.push_back("@" + std::string(code.view()));
  }
  for (int n = 0; n < 20000; ++n) {
    std::string line;
    size_t length = random() % 256;
    while (line.size() < length) line += pieces[random() % pieces.size()];
    ShortString subject(line);
    ASSERT_EQ(TranslateLine(subject).view(),
              TranslateLineByPasses(subject).view())
        << line;
  }
}

}  // namespace
