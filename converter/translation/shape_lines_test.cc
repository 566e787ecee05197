#include <random>
#include <string>

#include "converter/translation/translation.h"
#include "gtest/gtest.h"
#include "testing/support/conversion_model.h"
#include "testing/support/each_kernel.h"
#include "testing/support/random_text.h"
#include "testing/support/shape_in_pieces.h"

namespace {

class ShapeLinesTest : public EachKernelTest {};

constexpr size_t kNoLimit = ~size_t{0};

struct Shaped {
  std::string out;
  size_t taken;
  LineState state;
};

// One call on text, followed by the chunk it may read past its end, all
// bytes past_end.
Shaped ShapeOnce(const std::string& text, LineState state = {},
                 size_t soft_limit = kNoLimit, size_t room = 4096,
                 char past_end = '\n') {
  std::string in = text + std::string(64, past_end);
  std::string out(room, '?');
  size_t written = 0;
  size_t taken = ShapeLines(in.data(), text.size(), soft_limit, out.data(),
                            room, &state, &written);
  return {out.substr(0, written), taken, state};
}

TEST_P(ShapeLinesTest, EndsEveryLineWithCarriageReturnAndLineFeed) {
  const std::string x255(255, 'x');
  struct Case {
    std::string text;
    std::string out;
    int column;  // of the line under way at the end
  } cases[] = {
      {"A\rB\r\n", "A\r\nB\r\n", 0},
      {"\r\r\r\n", "\r\n\r\n\r\n", 0},
      {"\r\r\n\r\n", "\r\n\r\n\r\n", 0},
      {"A\n\rB", "A\n\r\nB", 1},
      {"A\nB\n", "A\nB\n", 4},
      {"\r\n\n", "\r\n\n", 1},
      {"@UN@\rx", "@UN@\r\nx", 1},  // markers are left to the plain lines
      {x255 + "\r\n", x255 + "\r\n", 0},
      {x255 + "yz\rA", x255 + "\r\nA", 1},
      {x255 + "y", x255, 255},
      {"A" + std::string(300, 'y') + "\r\nB",
       "A" + std::string(254, 'y') + "\r\nB", 1},
      {std::string(1000, '\n') + "\r", std::string(255, '\n') + "\r\n", 0},
  };
  for (const Case& c : cases) {
    Shaped shaped = ShapeOnce(c.text);
    EXPECT_EQ(shaped.out, c.out) << c.text;
    EXPECT_EQ(shaped.taken, c.text.size()) << c.text;
    EXPECT_EQ(shaped.state.column, c.column) << c.text;
  }
}

TEST_P(ShapeLinesTest, CarriesTheLineUnderWayToTheNextCall) {
  // A CR that ends the bytes given has its line end written, even with an
  // LF in the bytes past the end, which belong to no text.
  Shaped first = ShapeOnce("A\r", {}, kNoLimit, 4096, '\n');
  EXPECT_EQ(first.out, "A\r\n");
  EXPECT_TRUE(first.state.after_cr);
  // An LF that comes first after it belongs to that line end.
  Shaped second = ShapeOnce("\nB", first.state);
  EXPECT_EQ(second.out, "B");
  EXPECT_EQ(second.taken, 2u);
  EXPECT_FALSE(second.state.after_cr);
  EXPECT_EQ(ShapeOnce("B", first.state).out, "B");

  // Room for one chunk only: a CR at its end whose LF comes in the next.
  std::string text = std::string(63, 'x') + "\r\nB";
  Shaped part = ShapeOnce(text, {}, kNoLimit, kShapeRoom);
  EXPECT_EQ(part.taken, 64u);
  EXPECT_EQ(part.out, text.substr(0, 64));
  Shaped rest = ShapeOnce(text.substr(64), part.state);
  EXPECT_EQ(rest.out, "\nB");
  EXPECT_EQ(rest.state.column, 1);

  // A long line whose dropped rest runs on into the next call.
  Shaped dropping = ShapeOnce(std::string(300, 'y'));
  EXPECT_EQ(dropping.state.column, 255);
  Shaped after = ShapeOnce(std::string(100, 'y') + "\rC", dropping.state);
  EXPECT_EQ(after.out, "\r\nC");
}

TEST_P(ShapeLinesTest, StopsBeforeACtrlZAndWhenTheRoomRunsOut) {
  Shaped z = ShapeOnce(
      "A\rB\x1a"
      "C\r");
  EXPECT_EQ(z.out, "A\r\nB");
  EXPECT_EQ(z.taken, 3u);
  EXPECT_EQ(z.state.column, 1);
  Shaped dropped = ShapeOnce(std::string(300, 'y') + "\x1a\r");
  EXPECT_EQ(dropped.out, std::string(255, 'y'));
  EXPECT_EQ(dropped.taken, 300u);
  EXPECT_EQ(ShapeOnce("\x1a").taken, 0u);

  Shaped no_room = ShapeOnce("A\rB\r", {}, kNoLimit, kShapeRoom - 1);
  EXPECT_EQ(no_room.taken, 0u);
  EXPECT_EQ(no_room.out, "");
}

TEST_P(ShapeLinesTest, StopsAtTheFirstLineEndPastTheSoftLimit) {
  std::string lines;
  for (int i = 0; i < 20; ++i) lines += "xxxxxxxxx\r";
  // The first chunk starts before the limit; the second stops after the
  // line that ends at byte 69.
  Shaped shaped = ShapeOnce(lines, {}, 10);
  EXPECT_EQ(shaped.taken, 70u);
  EXPECT_EQ(shaped.out, ShapeOnce(lines.substr(0, 70)).out);
  // A CR LF split by the chunks is taken whole, and so is a line end whose
  // LF is the next byte.
  std::string split = std::string(127, 'x') + "\r\nab\r\ncd\r\n";
  EXPECT_EQ(ShapeOnce(split, {}, 64).taken, 127u + 2 + 4);
  std::string crlf = std::string(64, 'x') + "ab\r\ncd\r\n";
  EXPECT_EQ(ShapeOnce(crlf, {}, 64).taken, 64u + 4);
}

// A chunk with few lone CRs is copied piece by piece, one with more is
// spread (the count between depends on the layer): one, two or three at
// every place in the chunk, the last byte included, and up to 12 anywhere.
TEST_P(ShapeLinesTest, AddsTheLineFeedOfEveryLoneReturnOfAChunk) {
  const std::string line = std::string(64, 'x') + "y\r\n";
  for (size_t a = 0; a < 64; ++a) {
    for (size_t b = a; b < 64; ++b) {
      for (bool third : {false, true}) {
        std::string text = line;
        text[a] = '\r';
        text[b] = '\r';
        if (third) text[(a + b) / 2 + 1 < 64 ? (a + b) / 2 + 1 : 0] = '\r';
        ASSERT_EQ(ShapeOnce(text).out, ConvertTextByModel(text))
            << "CRs at " << a << " and " << b << (third ? " and a third" : "");
      }
    }
  }
  std::mt19937 random(3030);
  for (int count = 1; count <= 12; ++count) {
    for (int n = 0; n < 200; ++n) {
      std::string text = line;
      for (int i = 0; i < count; ++i) text[random() % 64] = '\r';
      ASSERT_EQ(ShapeOnce(text).out, ConvertTextByModel(text)) << text;
    }
  }
}

TEST_P(ShapeLinesTest, InPiecesGivesTheBytesOfTheSimpleModel) {
  std::mt19937 random(1212);
  const size_t pieces[] = {1, 2, 3, 7, 63, 64, 65, 100, 1000, 100000};
  const size_t rooms[] = {kShapeRoom, 300, 65536};
  const size_t limits[] = {0, 64, 4096, kNoLimit};
  std::string texts[] = {
      std::string(1000, '\r'),
      [] {
        std::string s;
        for (int i = 0; i < 300; ++i) s += "x\r\r\n@UN@\r@T@TA@\n\r";
        return s;
      }(),
      std::string(700, '\n') + "\rA",
      std::string(2000, 'y') +
          "\x1a"
          "B",
  };
  for (const std::string& text : texts) {
    for (size_t piece : pieces) {
      ASSERT_EQ(ShapeInPieces(text, piece, kShapeRoom, 64),
                ConvertTextByModel(text))
          << "piece " << piece;
    }
  }
  for (int n = 0; n < 400; ++n) {
    int defects = n % 4 == 0 ? 100 : static_cast<int>(random() % 40);
    std::string text =
        RandomText(random, random() % 20000, defects, n % 5 == 0);
    size_t piece = pieces[random() % 10];
    size_t room = rooms[random() % 3];
    size_t limit = limits[random() % 4];
    ASSERT_EQ(ShapeInPieces(text, piece, room, limit), ConvertTextByModel(text))
        << "text " << n << ", piece " << piece << ", room " << room
        << ", soft limit " << limit;
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ShapeLinesTest, EachKernel(),
                         KernelParamName);

}  // namespace
