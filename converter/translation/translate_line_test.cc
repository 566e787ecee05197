// The translation of the markers of a line, with each kernel, through the run
// of plain lines that the line makes with its CR LF.

#include "testing/support/translate_line.h"

#include <random>
#include <string>
#include <string_view>

#include "gtest/gtest.h"
#include "testing/support/each_kernel.h"
#include "testing/support/model_codes.h"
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
  for (std::string_view code : kModelCodes) {
    std::string marker = "@" + std::string(code) + "@";
    std::string written = "#" + std::string(code) + "#";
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
  for (std::string_view code : kModelCodes) {
    bool formed = false;
    for (const std::string_view alphabet : kShortLineAlphabets) {
      formed |= code.find_first_not_of(alphabet) == std::string::npos;
    }
    EXPECT_TRUE(formed) << code;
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

// Chains of every length a line holds, of random codes, at each offset: the
// chained markers of a line are decided in one word up to 64 of them, and in
// two beyond; and a kernel may compare their ranks one by one on lines with
// few of them and in lanes on lines with many, across the words of the line.
TEST_P(TranslateLineTest, AgreesWithTheCodeByCodePassesOnChainsOfEveryLength) {
  std::mt19937 random(20270102);
  for (size_t offset = 0; offset < 4; ++offset) {
    for (int markers = 1; markers <= 127; ++markers) {
      for (int round = 0; round < 8; ++round) {
        std::string line(offset, 'x');
        line += '@';
        for (int m = 0; m < markers; ++m) {
          line += kModelCodes[random() % kModelCodes.size()];
          line += '@';
        }
        if (line.size() > 255) break;
        ASSERT_EQ(Translated(line),
                  TranslateLineByPasses(ShortString(line)).view())
            << line;
      }
    }
  }
}

// Every code chained after every code, within a chunk and across two: the
// kernels that compare ranks in lanes derive each from a key of each of its
// two bytes, which must order every pair of codes as the table does.
TEST_P(TranslateLineTest, AgreesWithTheCodeByCodePassesOnEveryPairOfCodes) {
  for (size_t offset : {size_t{0}, size_t{60}}) {
    for (std::string_view left : kModelCodes) {
      for (std::string_view right : kModelCodes) {
        const std::string line = std::string(offset, 'x') + "@" +
                                 std::string(left) + "@" + std::string(right) +
                                 "@";
        ASSERT_EQ(Translated(line),
                  TranslateLineByPasses(ShortString(line)).view())
            << line;
      }
    }
  }
}

// A byte from 128 on whose low 7 bits are a letter of a code or "@" is
// neither: the kernels that look bytes up by their low 7 bits must not take
// it for one, in a marker of its own or in a chain, wherever it lies in a
// chunk.
TEST_P(TranslateLineTest, BytesFrom128OnAreNoLettersNorAtSigns) {
  for (std::string_view code : kModelCodes) {
    const std::string marker = "@" + std::string(code) + "@";
    for (size_t flipped = 0; flipped < marker.size(); ++flipped) {
      std::string near = marker;
      near[flipped] = static_cast<char>(near[flipped] | 0x80);
      for (size_t offset = 0; offset < 130; offset += 3) {
        for (const std::string& line :
             {std::string(offset, 'x') + "@D@ " + near + " @UN@",
              std::string(offset, 'x') + "@TA" + near + "UN@D@"}) {
          ASSERT_EQ(Translated(line),
                    TranslateLineByPasses(ShortString(line)).view())
              << code << " with byte " << flipped << " flipped, at " << offset;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, TranslateLineTest, EachKernel(),
                         KernelParamName);

}  // namespace
