/*
 * Checks where BlockReader cuts a file into blocks, using files held in memory. ReadBlocks takes a
 * reader from open to close and copies each result out of the one shared job into a Block, and the
 * tests compare those with the contents they built. They cover the cut and the state the next
 * block starts in, the number of blocks at the file's end, and a read that fails partway.
 */
#include "converter/block_reader.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/support/memory_file_system.h"
#include "testing/support/short_reads.h"

namespace {

constexpr size_t kBlock = BlockJob::kTextSize;

// ReadNext overwrites this one job on each call, so what must outlive the next call is copied out
// first.
BlockJob job;

struct Block {
  std::string text;
  LineState start;
  bool last;
  int read_code;
};

// The blocks the reader gives for the file IN of file_system.
std::vector<Block> ReadBlocks(MemoryFileSystem& file_system) {
  FileHandle file = kNoFile;
  EXPECT_EQ(file_system.OpenForReading(PathName("IN"), &file), kSuccess);
  BlockReader reader(file_system, file);
  std::vector<Block> blocks;
  // Even an empty file gives one block, so the read comes before the test of last. The bound of
  // 100 ends the loop should last never be set.
  do {
    reader.ReadNext(job);
    EXPECT_LE(job.size, kBlock);
    // Behind the text, zeros up to where the kernels read.
    EXPECT_EQ(std::string(job.text + job.size, kReadPastText),
              std::string(kReadPastText, '\0'));
    blocks.push_back(
        {std::string(job.text, job.size), job.start, job.last, job.read_code});
  } while (!job.last && blocks.size() < 100);
  EXPECT_EQ(file_system.Close(file), kSuccess);
  return blocks;
}

std::vector<Block> ReadBlocks(const std::string& contents, size_t most) {
  ShortReadFileSystem file_system(most);
  file_system.AddFile("IN", contents);
  return ReadBlocks(file_system);
}

// Cuts a repeated 16-byte line at size, so the text can end inside a line: Lines(20) ends with "a
// li", and Lines(15) with a CR that has no LF.
std::string Lines(size_t size) {
  std::string text;
  while (text.size() < size) text += "a line of text\r\n";
  text.resize(size);
  return text;
}

TEST(BlockReaderTest, BlocksStartWhereALineStartsAndHoldTheFileInOrder) {
  // The first block's last CR, and 197 bytes after it.
  const std::string head = Lines(kBlock - 200) + "x\r\n";
  // The cases sit on both sides of the carry limit. With 254 bytes behind the last CR LF, that CR
  // is at kBlock - 256, the first place LastCr still looks at; the 254 bytes are carried over and
  // the first block ends at kBlock - 254.
  const struct Case {
    const char* what;
    std::string contents;
    // The second block's start, and the length of the first.
    LineState start;
    size_t first;
  } cases[] = {
      {"a line cut between blocks",
       head + std::string(400, 'y') + "\r\n",
       {},
       head.size()},
      {"a CR LF across two blocks",
       Lines(kBlock - 1 - 16) + std::string(16, 'z') + "\r\nnext\r\n",
       {.column = 0, .after_cr = true},
       kBlock},
      {"a CR LF at the end of a block", Lines(kBlock) + "next\r\n", {}, kBlock},
      {"255 bytes after the last CR",
       Lines(kBlock - 258) + "\r\n" + std::string(2000, 'k') + "\r\n",
       {.column = 255, .after_cr = false},
       kBlock},
      {"254 bytes after it",
       Lines(kBlock - 254 - 2) + "\r\n" + std::string(254 + 10, 'k') + "\r\n",
       {},
       kBlock - 254},
      {"no CR in a block",
       std::string(kBlock + 10, 'n') + "\r\n",
       {.column = 255, .after_cr = false},
       kBlock},
      {"a lone CR with a long line after it",
       Lines(kBlock - 1000) + "\r" + std::string(5000, 'q'),
       {.column = 255, .after_cr = false},
       kBlock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cuts must not depend on how much one read gives, as ReadNext reads on until the block is
    // full, the file ends or a read fails.
    for (size_t most : {kBlock, size_t{4099}, size_t{65536}}) {
      SCOPED_TRACE(most);
      std::vector<Block> blocks = ReadBlocks(c.contents, most);
      ASSERT_EQ(blocks.size(), 2u);
      EXPECT_EQ(blocks[0].text.size(), c.first);
      EXPECT_EQ(blocks[0].start.column, 0);
      EXPECT_FALSE(blocks[0].start.after_cr);
      EXPECT_FALSE(blocks[0].last);
      EXPECT_EQ(blocks[1].start.column, c.start.column);
      EXPECT_EQ(blocks[1].start.after_cr, c.start.after_cr);
      EXPECT_TRUE(blocks[1].last);
      // Carried bytes must turn up once, in the second block only.
      EXPECT_TRUE(blocks[0].text + blocks[1].text == c.contents);
    }
  }
}

TEST(BlockReaderTest, TheFilesEndMakesTheLastBlock) {
  const struct Case {
    std::string contents;
    size_t blocks;
  } cases[] = {
      {"", 1},
      {"A\r\nB", 1},
      {Lines(kBlock - 1), 1},
      // A full block is not known to be the last before the next read.
      {Lines(kBlock), 2},
      {Lines(3 * kBlock + 7), 4},
  };
  for (const Case& c : cases) {
    std::vector<Block> blocks = ReadBlocks(c.contents, kBlock);
    ASSERT_EQ(blocks.size(), c.blocks) << c.contents.size();
    std::string all;
    for (const Block& block : blocks) {
      all += block.text;
      EXPECT_EQ(block.read_code, kSuccess);
    }
    EXPECT_TRUE(all == c.contents);
    EXPECT_TRUE(blocks.back().last);
  }
}

TEST(BlockReaderTest, AFailedReadMakesTheLastBlockWithItsCode) {
  const std::string contents = Lines(3 * kBlock);
  MemoryFileSystem file_system;
  file_system.AddFile("IN", contents);
  // The first block fills up before this position, so only the second one meets the failure.
  file_system.Inject({.operation = MemoryFileSystem::Operation::kRead,
                      .name = "IN",
                      .code = 154,
                      .at_byte = kBlock + 3000});
  std::vector<Block> blocks = ReadBlocks(file_system);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].read_code, kSuccess);
  EXPECT_TRUE(blocks[0].text == contents.substr(0, blocks[0].text.size()));
  EXPECT_EQ(blocks[1].read_code, 154);
  EXPECT_TRUE(blocks[1].last);
}

}  // namespace
