#include "converter/translation_team.h"

#include <random>
#include <string>
#include <vector>

#include "converter/translation/translation.h"
#include "gtest/gtest.h"
#include "testing/support/conversion_model.h"
#include "testing/support/each_kernel.h"
#include "testing/support/random_text.h"

namespace {

class TranslationTeamTest : public EachKernelTest {};

// Enough for every helper, whatever the machine has: on fewer, the helpers
// take turns.
constexpr int kProcessors = 16;

// Plain lines of marker pieces, chains among them, up to size bytes.
std::string PlainLines(std::mt19937& random, size_t size) {
  std::string text;
  while (text.size() < size) {
    text += RandomMarkerLine(random, random() % 256);
    text += "\r\n";
  }
  return text;
}

// text with what stands at `at` replaced by `what`, from the next line on:
// behind the next CR, and its LF if one follows.
std::string WithAt(std::string text, double at, const std::string& what) {
  size_t place = text.find('\r', static_cast<size_t>(at * text.size())) + 1;
  if (text[place] == '\n') ++place;
  return text.replace(place, what.size(), what);
}

// Translates text with team and checks it against the model: the same run,
// translated, the bytes past the text as they were, and the lines after the
// run, which a helper may have translated ahead, converted the same.
void ExpectTheRunOfOneThread(TranslationTeam& team, const std::string& text) {
  std::string buffer = text + std::string(kReadAhead, '\r');
  size_t run = team.TranslatePlainLines(buffer.data(), text.size());
  ASSERT_EQ(run, PlainPrefixByModel(text));
  EXPECT_EQ(buffer.substr(0, run), ConvertTextByModel(text.substr(0, run)));
  EXPECT_EQ(buffer.substr(text.size()), std::string(kReadAhead, '\r'));
  EXPECT_EQ(ConvertTextByModel(buffer.substr(0, text.size())),
            ConvertTextByModel(text));
}

TEST_P(TranslationTeamTest, FindsTheRunOneThreadFindsWhereverItStops) {
  TranslationTeam team;
  team.Start(kProcessors);
  ASSERT_EQ(team.helpers(), TranslationTeam::kMostHelpers);
  std::mt19937 random(2412);
  const std::string plain = PlainLines(random, size_t{384} << 10);
  const std::string long_line = std::string(300, 'L') + "@UN@\r\n";
  // Where a kernel reads past a part and a helper's part starts: a run of
  // bytes without a CR LF, then plain lines again.
  const std::string no_line_ends = std::string(3000, '\n') + "\r\n";
  const struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"plain throughout", plain},
      {"a long line among the first", WithAt(plain, 0.001, long_line)},
      {"a long line behind the first lines", WithAt(plain, 0.02, long_line)},
      {"a long line halfway", WithAt(plain, 0.5, long_line)},
      {"a long line near the end", WithAt(plain, 0.95, long_line)},
      {"a lone CR at a quarter", WithAt(plain, 0.25, "@UN@\r@UN@")},
      {"a Ctrl-Z at two thirds", WithAt(plain, 0.66, "@T@\x1a@T@\r\n")},
      {"no line ends where the parts are aimed",
       WithAt(WithAt(WithAt(plain, 0.166, no_line_ends), 0.333, no_line_ends),
              0.5, no_line_ends)},
      {"defects on many lines",
       RandomText(random, size_t{384} << 10, 1, /*dense=*/true)},
      {"a CR as its last byte", plain + "@D@\r"},
      {"shorter than is shared", plain.substr(0, 70000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectTheRunOfOneThread(team, c.text);
  }
}

TEST(TranslationTeamSeamsTest, ALineThatIsNotPlainWhereverItFalls) {
  // Near each place where a part ends, so also in the seams between parts,
  // where the run ends on the caller's thread.
  TranslationTeam team;
  team.Start(kProcessors);
  std::mt19937 random(99);
  const std::string plain = PlainLines(random, size_t{160} << 10);
  const std::string long_line = std::string(260, 'L') + "\r\n";
  const int shares = team.helpers() + 1;
  const double head = TranslationTeam::kHead;
  const double size = static_cast<double>(plain.size());
  for (int j = 1; j < shares; ++j) {
    // The parts share what follows the head.
    const double aim = (head + (size - head) * j / shares) / size;
    for (int step = -5; step <= 5; ++step) {
      double at = aim + step * 150.0 / size;
      SCOPED_TRACE(testing::Message() << j << "/" << shares << ", " << step);
      ExpectTheRunOfOneThread(team, WithAt(plain, at, long_line));
    }
  }
}

TEST(TranslationTeamRoundsTest, RoundsOfFewPartsAndOfManyInTurn) {
  // A helper that has no part in one round must not take the next round's
  // part for its own. Rounds of a part for every thread follow short rounds
  // with parts for two threads only, each stopping at a long line at once,
  // so that the next round comes while the helpers without a part still
  // look at the last one.
  TranslationTeam team;
  team.Start(kProcessors);
  ASSERT_EQ(team.helpers(), TranslationTeam::kMostHelpers);
  std::mt19937 random(3030);
  const std::string many = PlainLines(random, size_t{256} << 10);
  const std::string long_line = std::string(300, 'L') + "\r\n";
  const int shares = team.helpers() + 1;
  const double head = TranslationTeam::kHead;
  const double size = static_cast<double>(many.size());
  std::string few = many;
  for (int j = shares - 1; j >= 0; --j) {
    const double aim = head + (size - head) * j / shares;
    few = j < 2 ? WithAt(few, (aim + 10) / size, long_line)
                : WithAt(few, (aim - 1500) / size, std::string(3000, 'x'));
  }
  const std::string* texts[] = {&many, &few};
  const size_t runs[] = {PlainPrefixByModel(many), PlainPrefixByModel(few)};
  ASSERT_LT(runs[1], size_t{20} << 10);
  const std::string translated[] = {ConvertTextByModel(many),
                                    ConvertTextByModel(few.substr(0, runs[1]))};
  // In batches of rounds with nothing between them, checked after each.
  constexpr int kRounds = 40;
  for (int batch = 0; batch < 8; ++batch) {
    std::vector<std::string> buffers;
    for (int round = 0; round < kRounds; ++round) {
      buffers.push_back(*texts[round % 2] + std::string(kReadAhead, '\r'));
    }
    size_t found[kRounds];
    for (int round = 0; round < kRounds; ++round) {
      found[round] = team.TranslatePlainLines(buffers[round].data(),
                                              texts[round % 2]->size());
    }
    for (int round = 0; round < kRounds; ++round) {
      const size_t run = runs[round % 2];
      ASSERT_EQ(found[round], run) << batch << "." << round;
      ASSERT_EQ(buffers[round].substr(0, run),
                translated[round % 2].substr(0, run))
          << batch << "." << round;
    }
  }
}

// Lines of marker pieces of up to `longest` bytes, each ended by one of
// `ends`, up to size bytes.
std::string LinesEndedBy(std::mt19937& random, size_t size, size_t longest,
                         const std::vector<std::string>& ends) {
  std::string text;
  while (text.size() < size) {
    text += RandomMarkerLine(random, random() % (longest + 1));
    text += ends[random() % ends.size()];
  }
  return text;
}

TEST_P(TranslationTeamTest, ShapesTheLinesAsOneThreadDoes) {
  TranslationTeam team;
  team.Start(kProcessors);
  std::mt19937 random(31);
  const size_t kSize = size_t{600} << 10;
  const std::string lone = LinesEndedBy(random, kSize, 200, {"\r"});
  const struct Case {
    const char* what;
    std::string text;
    bool shared;  // whether the team takes it on at all
  } cases[] = {
      {"lone CRs", lone, true},
      {"every line end",
       LinesEndedBy(random, kSize, 120, {"\r\n", "\r", "\n\r", "\r\r\n", "\n"}),
       true},
      {"long lines, cut", LinesEndedBy(random, kSize, 700, {"\r\n", "\r"}),
       true},
      {"a Ctrl-Z in a line", WithAt(lone, 0.3, "ab\x1a@T@\r"), true},
      {"a Ctrl-Z behind a line", WithAt(lone, 0.05, "\x1a"), true},
      {"no line ends where the parts are aimed",
       WithAt(WithAt(lone, 0.25, std::string(3000, 'x')), 0.5,
              std::string(3000, '\n')),
       true},
      {"no line end near the end of the room",
       lone.substr(0, 100000) + std::string(kSize, 'x'), false},
      {"shorter than is shared", lone.substr(0, 100000), false},
  };
  const size_t kRoom = size_t{1} << 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.text + std::string(kReadAhead, '\r');
    std::string out(kRoom + kReadAhead, '?');
    LineState state{.column = 7, .after_cr = true};
    size_t written = 0;
    size_t taken = team.ShapeLines(text.data(), c.text.size(), out.data(),
                                   kRoom, &state, &written);
    if (!c.shared) {
      EXPECT_EQ(taken, 0u);
      continue;
    }
    ASSERT_GT(taken, 0u);
    // The same bytes shaped on one thread, from the start of a line.
    std::string expected(2 * taken + kShapeRoom, '?');
    LineState expected_state;
    size_t expected_written = 0;
    ASSERT_EQ(::ShapeLines(text.data(), taken, taken, expected.data(),
                           expected.size(), &expected_state, &expected_written),
              taken);
    ASSERT_EQ(written, expected_written);
    EXPECT_EQ(out.substr(0, written), expected.substr(0, written));
    EXPECT_EQ(state.column, expected_state.column);
    // The CR the lines end with has no LF after it, which one thread shaping
    // only those bytes cannot tell.
    EXPECT_FALSE(state.after_cr);
    if (expected_state.after_cr) {
      EXPECT_NE(c.text[taken], '\n');
    }
    if (c.text.find('\x1a') == std::string::npos) {
      EXPECT_EQ(state.column, 0) << "the lines taken are whole";
    } else {
      EXPECT_EQ(c.text[taken], '\x1a') << "the Ctrl-Z ends the data";
    }
  }
}

TEST(TranslationTeamStartTest, OneHelperForEachProcessorBeyondThree) {
  const struct {
    int processors;
    int helpers;
  } cases[] = {{1, 0}, {3, 0}, {4, 1}, {6, 3}, {8, 5}, {64, 5}};
  for (const auto& c : cases) {
    TranslationTeam team;
    team.Start(c.processors);
    EXPECT_EQ(team.helpers(), c.helpers) << c.processors;
  }
}

TEST_P(TranslationTeamTest, TranslatesAloneUntilStarted) {
  std::mt19937 random(7);
  std::string text = PlainLines(random, size_t{1} << 19);
  std::string buffer = text + std::string(kReadAhead, '\0');
  TranslationTeam team;
  EXPECT_EQ(team.helpers(), 0);
  EXPECT_EQ(team.TranslatePlainLines(buffer.data(), text.size()), text.size());
  EXPECT_EQ(buffer.substr(0, text.size()), ConvertTextByModel(text));
}

INSTANTIATE_TEST_SUITE_P(Kernels, TranslationTeamTest, EachKernel(),
                         KernelParamName);

}  // namespace
