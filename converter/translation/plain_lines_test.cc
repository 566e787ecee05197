#include <random>
#include <string>

#include "converter/translation/translation.h"
#include "gtest/gtest.h"
#include "testing/support/conversion_model.h"
#include "testing/support/each_kernel.h"
#include "testing/support/model_codes.h"
#include "testing/support/random_text.h"

namespace {

class TranslatePlainLinesTest : public EachKernelTest {};

// Runs TranslatePlainLines on a copy of text, with the bytes it may read past
// the end, all `past_end`, and checks it against the model.
void ExpectAsModel(const std::string& text, char past_end) {
  std::string buffer = text + std::string(64, past_end);
  size_t plain = TranslatePlainLines(buffer.data(), text.size());
  size_t expected = PlainPrefixByModel(text);
  ASSERT_EQ(plain, expected) << "text of " << text.size() << " bytes";
  EXPECT_EQ(buffer.substr(0, plain), ConvertTextByModel(text.substr(0, plain)));
  EXPECT_EQ(buffer.substr(plain),
            text.substr(plain) + std::string(64, past_end))
      << "bytes after the plain lines stay as they are";
}

// With the bytes past the end each way they could fool the check: a CR there
// ends no line, an LF there is not the LF of a CR at the end.
void ExpectAsModel(const std::string& text) {
  ExpectAsModel(text, '\r');
  ExpectAsModel(text, '\n');
}

TEST_P(TranslatePlainLinesTest, StopsWhereTheLinesStopBeingPlain) {
  const std::string x255(255, 'x'), x256(256, 'x');
  const std::string cases[] = {
      "",
      "\r\n",
      "A\r\nB",
      "A\r\nB\r",
      "A\r\nB\rC\r\n",
      "A\r\nB\nC\r\n",
      std::string("A\r\n\x1a") + "B\r\n",
      "A\r\nB\x1a\r\n",
      x255 + "\r\nB\r\n",
      x256 + "\r\nB\r\n",
      "A\r\n" + x256 + "\r\n",
      "@UN@ @T@TA@\r\n@UL@UF@UN@\r\n" + x256,
  };
  for (const std::string& text : cases) ExpectAsModel(text);
}

TEST_P(TranslatePlainLinesTest, ACarriageReturnAtTheEndHasNoLineFeedYet) {
  // The LF after the text is no byte of it: the line is not plain (yet),
  // whether the text is one chunk, many, or more than a span.
  std::string lines;
  for (int i = 0; i < 3000; ++i) lines += "line " + std::to_string(i) + "\r\n";
  for (size_t size : {size_t{0}, size_t{30}, size_t{700}, lines.size()}) {
    std::string text = lines.substr(0, size);
    text.resize(text.rfind('\n') + 1);  // whole lines only
    text += "@UN@\r";
    std::string buffer = text + std::string(64, '\n');
    EXPECT_EQ(TranslatePlainLines(buffer.data(), text.size()), text.size() - 5)
        << "text of " << text.size() << " bytes";
    EXPECT_EQ(buffer.substr(text.size() - 5), "@UN@\r" + std::string(64, '\n'));
  }
}

TEST_P(TranslatePlainLinesTest, ChainsOnBothSidesOfEveryLineEndOfALargeText) {
  // Lines of 202 bytes of chains, shifted by a first line of every length up
  // to 205: each byte of the text, wherever the quick check cuts it, is the
  // CR or the LF of some line in one of the shifts.
  std::string chains;
  while (chains.size() < 200) chains += "@T@TA@UN@UF@";
  chains.resize(200);
  chains += "\r\n";
  const std::string translated = ConvertTextByModel(chains);
  for (size_t shift = 0; shift < chains.size(); ++shift) {
    const std::string first = std::string(shift, 'x') + "@UL@\r\n";
    std::string text = first, expected = ConvertTextByModel(first);
    while (text.size() < 34000) {
      text += chains;
      expected += translated;
    }
    std::string buffer = text + std::string(64, '\n');
    ASSERT_EQ(TranslatePlainLines(buffer.data(), text.size()), text.size());
    ASSERT_EQ(buffer.substr(0, text.size()), expected) << "shift " << shift;
  }
}

TEST_P(TranslatePlainLinesTest, ChainsThatFillWholeChunks) {
  // Chains in which every marker's neighbour on one side comes first: of one
  // code, where each is blocked from the left when the one before is not,
  // and of the codes from the last of the table to the first, blocked from
  // the right. A chain fills whole chunks, so that what is decided at its
  // start crosses every marker of a chunk into the next; lines of them, at
  // every offset of the chunks, fill runs of many chunks.
  std::string one_code, falling;
  while (one_code.size() < 250) one_code += "@UN";
  one_code += "@";
  while (falling.size() < 200) {
    for (size_t i = kModelCodes.size(); i-- > 0;) {
      falling += "@" + std::string(kModelCodes[i]);
    }
  }
  falling += "@";
  for (const std::string& chain : {one_code, falling}) {
    for (size_t shift = 0; shift < 64; ++shift) {
      std::string text = std::string(shift, 'x') + "\r\n";
      for (int line = 0; line < 12; ++line) {
        text += chain.substr(0, 200 + 4 * static_cast<size_t>(line)) + "\r\n";
      }
      ExpectAsModel(text);
      ASSERT_FALSE(HasFailure()) << "shift " << shift;
    }
  }
}

TEST_P(TranslatePlainLinesTest,
       ARunOfChunksEndsAtTheFirstChunkWithoutAnAtSign) {
  // Lines of one chunk each, all with markers but one, which has no "@":
  // the chunks with markers before it make one run, those after it the
  // next, wherever in the run the gap falls.
  std::string marked = "@UN@x@UF@";
  marked += std::string(62 - marked.size(), 'y') + "\r\n";
  const std::string unmarked = std::string(62, 'z') + "\r\n";
  for (int gap = 1; gap < 40; ++gap) {
    std::string text;
    for (int line = 0; line < 48; ++line) {
      text += line == gap ? unmarked : marked;
    }
    ExpectAsModel(text);
    ASSERT_FALSE(HasFailure()) << "no \"@\" in chunk " << gap;
  }
}

TEST_P(TranslatePlainLinesTest, AgreesWithTheModelOnRandomTexts) {
  std::mt19937 random(4011);
  for (int n = 0; n < 300; ++n) {
    // Up to three spans of the quick check, with and without defects.
    size_t size = random() % 100000;
    int defects = n % 3 == 0 ? 0 : static_cast<int>(random() % 3);
    ExpectAsModel(RandomText(random, size, defects, /*dense=*/n % 10 == 0));
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, TranslatePlainLinesTest, EachKernel(),
                         KernelParamName);

}  // namespace
