#include "converter/convert_block.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/support/conversion_model.h"
#include "testing/support/each_kernel.h"
#include "testing/support/random_text.h"

namespace {

class ConvertBlockTest : public EachKernelTest {};

BlockJob job;

// What ConvertBlock gives for text as a block that starts in start, and
// whether a Ctrl-Z ended the data.
std::string Convert(const std::string& text, LineState start, bool last,
                    bool* ended = nullptr) {
  EXPECT_LE(text.size(), BlockJob::kTextSize);
  text.copy(job.text, text.size());
  // What the reader puts behind a block: the kernels may read it.
  std::fill_n(job.text + text.size(), kReadPastText, '\0');
  job.size = text.size();
  job.start = start;
  job.last = last;
  ConvertBlock(job);
  if (ended != nullptr) *ended = job.ended;
  return std::string(job.converted, job.converted_size);
}

// Two blocks a text is cut into where the reader cuts, the second starting
// in start, converted one after the other, as far as the data goes.
std::string ConvertInTwo(const std::string& first, const std::string& second,
                         LineState start) {
  bool ended = false;
  std::string converted = Convert(first, {}, false, &ended);
  if (ended) return converted;
  return converted + Convert(second, start, true);
}

// Where two conversions differ, for a failure to show: the first place, and
// the bytes around it; "" where they are the same.
std::string Difference(const std::string& got, const std::string& expected) {
  if (got == expected) return "";
  size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) {
    ++at;
  }
  const size_t from = at < 40 ? 0 : at - 40;
  return "at " + std::to_string(at) + " of " + std::to_string(got.size()) +
         " and " + std::to_string(expected.size()) + ": got \"" +
         got.substr(from, 80) + "\", expected \"" + expected.substr(from, 80) +
         "\"";
}

std::string Plain(std::mt19937& random, size_t size) {
  std::string text;
  while (text.size() < size) {
    text += RandomMarkerLine(random, random() % 256) + "\r\n";
  }
  return text;
}

TEST_P(ConvertBlockTest, BlocksCutWhereTheReaderCutsGiveTheWholeConversion) {
  std::mt19937 random(4077);
  const std::string plain = Plain(random, 100000);
  // No Ctrl-Z, which would end the data before the second block.
  std::string mixed = RandomText(random, 100000, 30, /*dense=*/true);
  std::replace(mixed.begin(), mixed.end(), '\x1a', 'z');
  const std::string marker_line = RandomMarkerLine(random, 600);
  const struct Case {
    const char* what;
    std::string first, second;
    LineState start;
  } cases[] = {
      {"plain lines, then mixed ones", plain, mixed, {}},
      {"mixed lines, then plain ones", mixed + "\r\n", plain, {}},
      {"a CR at the end, its LF next",
       plain + "@UN@\r",
       "\n@AL@\r\n",
       {.column = 0, .after_cr = true}},
      {"a lone CR at the end",
       plain + "@UN@\r",
       "@AL@\r\n",
       {.column = 0, .after_cr = true}},
      {"a long line across the cut, its kept bytes all in the first",
       mixed + "\r\n" + marker_line.substr(0, 300),
       marker_line.substr(300) + "\r\n" + plain,
       {.column = 255, .after_cr = false}},
      {"a long line ending the data",
       plain + marker_line.substr(0, 255),
       marker_line.substr(255),
       {.column = 255, .after_cr = false}},
      {"a line of exactly the kept bytes",
       plain + marker_line.substr(0, 255),
       "\r\n",
       {.column = 255, .after_cr = false}},
      {"the markers of the kept bytes of a cut line",
       std::string(251, 'x') + "@UN@",
       "@AL@\r\n",
       {.column = 255, .after_cr = false}},
      {"the last line without its line end", plain, "@UN@ last", {}},
      {"nothing after a long line",
       plain + marker_line,
       "",
       {.column = 255, .after_cr = false}},
      {"nothing after a CR", plain + "\r", "", {.column = 0, .after_cr = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Difference(ConvertInTwo(c.first, c.second, c.start),
                         ConvertTextByModel(c.first + c.second)),
              "");
  }
}

TEST_P(ConvertBlockTest, RandomTextsInBlocksOfTheirLines) {
  std::mt19937 random(91);
  for (int round = 0; round < 20; ++round) {
    const std::string text = RandomText(random, 60000, 5 + round * 4,
                                        /*dense=*/round % 2 == 0);
    // Cut behind a CR and its LF, the line after it shorter than is kept.
    size_t cr = text.find('\r', random() % text.size());
    if (cr == std::string::npos || cr + 2 >= text.size()) continue;
    size_t cut = text[cr + 1] == '\n' ? cr + 2 : cr + 1;
    SCOPED_TRACE(testing::Message() << round << " at " << cut);
    EXPECT_EQ(
        Difference(ConvertInTwo(text.substr(0, cut), text.substr(cut), {}),
                   ConvertTextByModel(text)),
        "");
  }
}

TEST_P(ConvertBlockTest, ACtrlZEndsTheDataAndTheLineItStandsIn) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"@UN@\r\n\x1a@AL@\r\n", "#UN#\r\n"},
      {"@UN@\rab@D@\x1a\r\n", "#UN#\r\nab#D#\r\n"},
      {"\x1a", ""},
  };
  for (const auto& c : cases) {
    bool ended = false;
    EXPECT_EQ(Convert(c.text, {}, /*last=*/false, &ended), c.expected);
    EXPECT_TRUE(ended);
  }
  bool ended = true;
  EXPECT_EQ(Convert("@UN@\r\n", {}, false, &ended), "#UN#\r\n");
  EXPECT_FALSE(ended);
}

TEST_P(ConvertBlockTest, APlainBlockIsItsOwnConversion) {
  std::mt19937 random(5);
  const std::string plain = Plain(random, BlockJob::kTextSize - 300);
  EXPECT_EQ(Difference(Convert(plain, {}, false), ConvertTextByModel(plain)),
            "");
  EXPECT_EQ(job.converted, job.text);
  // Shaped lines, and twice the bytes of the text: each CR gains an LF.
  const std::string crs(BlockJob::kTextSize, '\r');
  EXPECT_EQ(Difference(Convert(crs, {}, true), ConvertTextByModel(crs)), "");
  EXPECT_EQ(job.converted, job.room);
}

INSTANTIATE_TEST_SUITE_P(Kernels, ConvertBlockTest, EachKernel(),
                         KernelParamName);

}  // namespace
