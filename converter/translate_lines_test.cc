#include "converter/translate_lines.h"

#include <random>
#include <string>
#include <vector>

#include "converter/block_job.h"
#include "converter/block_pipeline.h"
#include "gtest/gtest.h"
#include "platform/system.h"
#include "testing/support/conversion_model.h"
#include "testing/support/each_kernel.h"
#include "testing/support/memory_file_system.h"
#include "testing/support/random_text.h"
#include "testing/support/short_reads.h"

namespace {

class TranslateLinesTest : public EachKernelTest {};

// The reads of a real file, and of a pipe that gives a few bytes at a time.
const size_t kReadSizes[] = {BlockJob::kTextSize, 1, 2, 3, 64, 65, 4099};
// The byte from which a file can have more than one thread.
constexpr size_t kSharedBytes =
    BlockPipeline::kBlocksOnOneThread * BlockJob::kTextSize;

// Translates IN of file_system into OUT on as many as `processors` threads
// and returns what OUT holds.
std::string TranslateFile(MemoryFileSystem& file_system,
                          ConversionFailure* failure, int processors = 1) {
  FileHandle source = kNoFile, output = kNoFile;
  EXPECT_EQ(file_system.OpenForReading(PathName("IN"), &source), kSuccess);
  EXPECT_EQ(file_system.CreateNew(PathName("OUT"), {}, &output), kSuccess);
  TranslateLines(file_system, source, output, *failure, processors);
  EXPECT_EQ(file_system.Close(source), kSuccess);
  EXPECT_EQ(file_system.Close(output), kSuccess);
  EXPECT_EQ(file_system.open_files(), 0);
  return file_system.Contents("OUT");
}

// What TranslateLines writes for contents, read `most` bytes at a time.
std::string Translate(const std::string& contents, size_t most,
                      int processors = 1) {
  ShortReadFileSystem file_system(most);
  file_system.AddFile("IN", contents);
  ConversionFailure failure;
  std::string output = TranslateFile(file_system, &failure, processors);
  EXPECT_FALSE(failure.failed());
  return output;
}

std::string Repeat(char c, size_t count) { return std::string(count, c); }

TEST_P(TranslateLinesTest, FollowsTheLineRules) {
  const std::string a255 = Repeat('a', 255);
  struct Case {
    std::string contents;
    std::string expected;
  } cases[] = {
      {"", ""},
      {"\x1a", ""},
      {"\x1a"
       "A\r\n",
       ""},
      {"A\r\nB\r\n", "A\r\nB\r\n"},
      {"A\rB\r\n", "A\r\nB\r\n"},
      {"A\r\rB", "A\r\n\r\nB\r\n"},
      {"A\r\n\r\n", "A\r\n\r\n"},
      {"A\n\rB", "A\n\r\nB\r\n"},
      {"A\nB\nC", "A\nB\nC\r\n"},
      {"A\r\n\nB\r\n", "A\r\n\nB\r\n"},
      {"last", "last\r\n"},
      {"A\r\nB\x1a"
       "C\r\n",
       "A\r\nB\r\n"},
      {"A\x1a\r\n", "A\r\n"},
      {std::string("t\tn\0x\r\n", 7), std::string("t\tn\0x\r\n", 7)},
      {"\r", "\r\n"},
      {"\n", "\n\r\n"},
      {"\r\r\n", "\r\n\r\n"},
      {"x\r@UN@\r@T@TA@\r\n", "x\r\n#UN#\r\n@T#TA#\r\n"},
      {a255 + "bbb\r\nnext\r\n", a255 + "\r\nnext\r\n"},
      {a255 + "bbb\x1a"
              "after\r\n",
       a255 + "\r\n"},
      {a255 + "\r\nd", a255 + "\r\nd\r\n"},
      {Repeat('c', 1000), Repeat('c', 255) + "\r\n"},
      {Repeat('\n', 1000) + "\rB\r", Repeat('\n', 255) + "\r\nB\r\n"},
  };
  for (size_t most : kReadSizes) {
    for (const Case& c : cases) {
      EXPECT_EQ(Translate(c.contents, most), c.expected)
          << c.contents << ", reads of " << most;
    }
  }
}

TEST_P(TranslateLinesTest, LineEndsThatStraddleTwoBlocks) {
  const size_t block = BlockJob::kTextSize;
  const std::string cases[] = {
      // CR the last byte of a block, LF the first of the next.
      Repeat('a', block - 1) + "\r\nB",
      Repeat('a', block - 3) + "\r\n\r\nB",
      Repeat('x', block - 5) + "\r\nabc\r\nB",
      Repeat('a', block - 1) + "\r",
      Repeat('a', block) + "\x1aZ",
      // Plain lines up to the block's end, then a lone CR across it.
      [&] {
        std::string s;
        while (s.size() < block - 10) s += "line @UN@\r\n";
        return s.substr(0, block - 1) + "\rnext\r";
      }(),
  };
  for (const std::string& contents : cases) {
    for (int processors : {1, 4}) {
      EXPECT_TRUE(Translate(contents, block, processors) ==
                  ConvertTextByModel(contents))
          << contents.size() << " bytes on " << processors;
    }
  }
}

TEST_P(TranslateLinesTest, GivesTheBytesOfTheSimpleModel) {
  std::mt19937 random(1201);
  for (int n = 0; n < 60; ++n) {
    // From plain lines with a few defects to defects on every line, which
    // switch between the plain runs and the shaping all the time.
    int defects = n % 3 == 0 ? 100 : static_cast<int>(random() % 30);
    std::string text =
        RandomText(random, random() % 30000, defects, n % 4 == 0);
    size_t most = kReadSizes[random() % 7];
    ASSERT_EQ(Translate(text, most), ConvertTextByModel(text))
        << "text " << n << ", reads of " << most;
  }
}

TEST_P(TranslateLinesTest, LargeTextsGiveTheBytesOfTheSimpleModel) {
  // Many blocks, converted on one thread, on some, and on every one the
  // process may run on: plain lines with a line now and then that is not,
  // lines that are all shaped, every line end with long lines among them,
  // lines longer than a block, and a Ctrl-Z in a line where there can be
  // more than one thread.
  std::mt19937 random(1203);
  std::string mostly_plain, shaped, mixed;
  const char* ends[] = {"\r\n", "\r", "\n\r", "\r\r\n", "\n"};
  while (mostly_plain.size() < kSharedBytes + 8 * BlockJob::kTextSize) {
    mostly_plain += RandomMarkerLine(random, random() % 256);
    mostly_plain += random() % 1000 == 0 ? "\r" : "\r\n";
    shaped += RandomMarkerLine(random, random() % 256) + "\r";
    mixed += RandomMarkerLine(random, random() % 400) + ends[random() % 5];
  }
  std::string stopped = shaped;
  stopped.replace(stopped.find('\r', kSharedBytes + 1200 * 1024) + 4, 1,
                  "\x1a");
  std::string long_lines = mixed;
  for (size_t at :
       {size_t{400000}, kSharedBytes + 400000, kSharedBytes + 1500000}) {
    long_lines.insert(at,
                      RandomMarkerLine(random, 3 * BlockJob::kTextSize / 2));
  }
  const std::string* texts[] = {&mostly_plain, &shaped, &mixed, &stopped,
                                &long_lines};
  std::string expected[std::size(texts)];
  for (size_t i = 0; i < std::size(texts); ++i) {
    expected[i] = ConvertTextByModel(*texts[i]);
  }
  for (int processors : {1, 2, 4, AvailableProcessors()}) {
    for (size_t i = 0; i < std::size(texts); ++i) {
      EXPECT_TRUE(Translate(*texts[i], BlockJob::kTextSize, processors) ==
                  expected[i])
          << "text " << i << " on " << processors;
    }
  }
}

TEST_P(TranslateLinesTest, AfterAFailedWriteNoLaterLineIsWritten) {
  // Shaped lines (lone CR) and plain ones (CR LF) over several blocks; the
  // write fault passes, so a write after it would succeed.
  std::string shaped, plain;
  for (int i = 0; plain.size() < kSharedBytes + 3 * BlockJob::kTextSize; ++i) {
    std::string line = "line @UN@ " + std::to_string(i);
    shaped += line + "\r";
    plain += line + "\r\n";
  }
  for (const std::string* text : {&shaped, &plain}) {
    const std::string complete = ConvertTextByModel(*text);
    for (uint64_t at_byte :
         {uint64_t{0}, uint64_t{100}, uint64_t{65536}, uint64_t{200001},
          uint64_t{BlockJob::kTextSize + 5}, uint64_t{kSharedBytes + 100},
          uint64_t{kSharedBytes + BlockJob::kTextSize + 5}}) {
      for (bool short_write : {false, true}) {
        for (int processors : {1, 4}) {
          MemoryFileSystem file_system;
          file_system.AddFile("IN", *text);
          file_system.Inject({.operation = MemoryFileSystem::Operation::kWrite,
                              .name = "OUT",
                              .at_byte = at_byte,
                              .short_write = short_write,
                              .transient = true});
          ConversionFailure failure;
          std::string written =
              TranslateFile(file_system, &failure, processors);
          EXPECT_TRUE(failure.failed());
          EXPECT_LE(written.size(), at_byte) << at_byte;
          EXPECT_TRUE(written == complete.substr(0, written.size()))
              << at_byte << " on " << processors;
        }
      }
    }
  }
}

TEST_P(TranslateLinesTest, NoByteOfABlockWhoseReadFailedIsWritten) {
  std::string text;
  for (int i = 0; text.size() < kSharedBytes + 3 * BlockJob::kTextSize; ++i) {
    text += "line @UN@ " + std::to_string(i) + "\r\n";
  }
  const std::string complete = ConvertTextByModel(text);
  struct Case {
    uint64_t at_byte;
    // The blocks before end on a line end; where they reached a bound of
    // the writes, the bytes past it wait for the next block's write, which
    // never comes.
    bool whole;
  };
  for (const Case& c : {Case{10, true}, Case{BlockJob::kTextSize + 10, true},
                        Case{kSharedBytes + BlockJob::kTextSize + 10, false}}) {
    for (int processors : {1, 4}) {
      MemoryFileSystem file_system;
      file_system.AddFile("IN", text);
      file_system.Inject({.operation = MemoryFileSystem::Operation::kRead,
                          .name = "IN",
                          .at_byte = c.at_byte});
      ConversionFailure failure;
      std::string written = TranslateFile(file_system, &failure, processors);
      EXPECT_TRUE(failure.failed());
      // The blocks before the one the read failed in, and nothing of that
      // one.
      EXPECT_LE(written.size(), c.at_byte);
      EXPECT_TRUE(written == complete.substr(0, written.size()));
      if (c.whole) {
        EXPECT_GT(written.size() + BlockJob::kTextSize, c.at_byte + 300);
        EXPECT_TRUE(written.empty() || written.ends_with("\r\n"));
      } else {
        EXPECT_EQ(written.size() % BlockPipeline::kWriteBound, 0u);
        EXPECT_GT(written.size() + 2 * BlockJob::kTextSize, c.at_byte);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, TranslateLinesTest, EachKernel(),
                         KernelParamName);

}  // namespace
