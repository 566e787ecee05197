// The translation of the markers of a line, with each kernel, through the run
// of plain lines that the line makes with its CR LF.

#include "testing/support/translate_line.h"

#include <random>
#include <string>
#include <string_view>

#include "converter/translation/marker_codes.h"
#include "gtest/gtest.h"
#include "testing/support/each_kernel.h"
#include "testing/support/random_text.h"
#include "testing/support/translate_line_by_passes.h"

namespace {

class TranslateLineTest : public EachKernelTest {};

// line (no CR, no Ctrl-Z, at most 255 bytes) translated as the plain line it
// makes with its CR LF.
std::string Translated(std::string_view line) {
  return std::string(TranslateLine(ShortString(line)).view());
}

// The alphabets of the exhaustive test of short lines: "@" and the letters of
// a family of codes, so that each alphabet forms each of them, their chains
// (up to "@D@DD@", "@T@TA@") and near misses. The first has a byte that is in
// no code.
const char* const kShortLineAlphabets[] = {"@UNFTADx", "@CDMYTAL", "@HSRUNFL"};

TEST_P(TranslateLineTest, RewritesMarkersInTableOrder) {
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
    EXPECT_EQ(Translated(c.line), c.expected) << c.line;
  }
}

TEST_P(TranslateLineTest, RewritesEveryCode) {
  for (const FixedString<2>& code : MarkerCodes) {
    std::string marker = "@" + std::string(code.view()) + "@";
    std::string written = "#" + std::string(code.view()) + "#";
    EXPECT_EQ(Translated(" " + marker + " "), " " + written + " ");
  }
}

TEST_P(TranslateLineTest, TranslatesAFullLine) {
  std::string line(251, 'x');
  line += "@CY@";
  EXPECT_EQ(Translated(line), std::string(251, 'x') + "#CY#");
}

TEST_P(TranslateLineTest, AgreesWithTheCodeByCodePassesOnEveryShortLine) {
  // Every line of up to 6 bytes over each alphabet.
  for (const std::string alphabet : kShortLineAlphabets) {
    const int symbols = static_cast<int>(alphabet.size());
    for (int length = 0; length <= 6; ++length) {
      int total = 1;
      for (int i = 0; i < length; ++i) total *= symbols;
      std::string line(static_cast<size_t>(length), ' ');
      for (int n = 0; n < total; ++n) {
        for (int i = 0, rest = n; i < length; ++i, rest /= symbols) {
          line[static_cast<size_t>(i)] =
              alphabet[static_cast<size_t>(rest % symbols)];
        }
        ASSERT_EQ(Translated(line),
                  TranslateLineByPasses(ShortString(line)).view())
            << line;
      }
    }
  }
}

TEST(ShortLineAlphabetsTest, EachCodeHasAllItsLettersInOneAlphabet) {
  for (const FixedString<2>& code : MarkerCodes) {
    bool formed = false;
    for (const std::string_view alphabet : kShortLineAlphabets) {
      formed |= code.view().find_first_not_of(alphabet) == std::string::npos;
    }
    EXPECT_TRUE(formed) << code.view();
  }
}

TEST_P(TranslateLineTest, AgreesWithTheCodeByCodePassesOnRandomLines) {
  std::mt19937 random(20261224);
  for (int n = 0; n < 20000; ++n) {
    std::string line = RandomMarkerLine(random, random() % 256);
    ASSERT_EQ(Translated(line), TranslateLineByPasses(ShortString(line)).view())
        << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, TranslateLineTest, EachKernel(),
                         KernelParamName);

}  // namespace
