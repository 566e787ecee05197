#include "converter/block_reader.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "testing/support/memory_file_system.h"
#include "testing/support/short_reads.h"

namespace {

BlockReader::Storage storage;

// The bytes the reader gives for the file IN, taken `step` at a time up to a
// Ctrl-Z, and whether it failed; read ahead, once the first block is in
// hand, when ahead is true.
std::string ReadAll(MemoryFileSystem& file_system, size_t step, bool ahead,
                    ConversionFailure* failure) {
  FileHandle file = kNoFile;
  EXPECT_EQ(file_system.OpenForReading(PathName("IN"), &file), kSuccess);
  std::string bytes;
  {
    BlockReader reader(file_system, file, *failure, storage);
    if (ahead && !reader.AtEnd()) reader.StartReadingAhead();
    while (!reader.AtEnd()) {
      EXPECT_GT(reader.unread_size(), 0u);
      // Like the conversion, take no Ctrl-Z: the reader ends there.
      std::string_view unread(reader.unread(),
                              std::min(step, reader.unread_size()));
      size_t count = std::min(unread.size(), unread.find('\x1a'));
      EXPECT_GT(count, 0u);
      bytes.append(reader.unread(), count);
      // What is in hand stays as it was while the next block is read.
      std::fill_n(reader.unread(), count, '?');
      reader.Consume(count);
    }
  }
  EXPECT_EQ(file_system.Close(file), kSuccess);
  return bytes;
}

TEST(BlockReaderTest, GivesTheBytesUpToTheFirstCtrlZ) {
  std::string big;
  while (big.size() < 3 * BlockReader::kBlockSize) big += "some line\r\n";
  struct Case {
    std::string contents;
    std::string expected;
  } cases[] = {
      {"", ""},
      {"\x1a", ""},
      {"A\r\nB\x1a"
       "C",
       "A\r\nB"},
      {std::string("t\0x", 3), std::string("t\0x", 3)},
      {big, big},
      {big + "\x1a" + big, big},
  };
  for (const Case& c : cases) {
    for (size_t step : {size_t{1}, size_t{100}, BlockReader::kBlockSize}) {
      for (bool ahead : {false, true}) {
        MemoryFileSystem file_system;
        file_system.AddFile("IN", c.contents);
        ConversionFailure failure;
        EXPECT_EQ(ReadAll(file_system, step, ahead, &failure), c.expected)
            << "step " << step << (ahead ? ", read ahead" : "");
        EXPECT_FALSE(failure.failed());
      }
    }
  }
}

TEST(BlockReaderTest, TheBytesAfterTheUnreadOnesCanBeRead) {
  ShortReadFileSystem file_system(5);
  file_system.AddFile("IN", "abcdefghij");
  FileHandle file = kNoFile;
  ASSERT_EQ(file_system.OpenForReading(PathName("IN"), &file), kSuccess);
  ConversionFailure failure;
  BlockReader reader(file_system, file, failure, storage);
  ASSERT_FALSE(reader.AtEnd());
  EXPECT_EQ(std::string(reader.unread(), reader.unread_size()), "abcde");
  // They hold no byte of the file, though the next read has them.
  EXPECT_EQ(std::string(reader.unread() + 5, BlockReader::kReadAhead),
            std::string(BlockReader::kReadAhead, '\0'));
  EXPECT_EQ(file_system.Close(file), kSuccess);
}

// What ReadAll takes from contents, 1000 bytes at a time, where the read
// of the byte at_byte fails with 154.
std::string ReadAllFailingAt(const std::string& contents, uint64_t at_byte,
                             bool ahead, ConversionFailure* failure) {
  MemoryFileSystem file_system;
  file_system.AddFile("IN", contents);
  file_system.Inject({.operation = MemoryFileSystem::Operation::kRead,
                      .name = "IN",
                      .code = 154,
                      .at_byte = at_byte});
  return ReadAll(file_system, 1000, ahead, failure);
}

TEST(BlockReaderTest, AFailedReadEndsTheDataAndIsNoted) {
  std::string contents;
  while (contents.size() < 3 * BlockReader::kBlockSize) contents += "line\r\n";
  const uint64_t fault = BlockReader::kBlockSize + 300000;
  for (bool ahead : {false, true}) {
    ConversionFailure failure;
    std::string bytes = ReadAllFailingAt(contents, fault, ahead, &failure);
    EXPECT_TRUE(failure.failed());
    EXPECT_EQ(failure.code(), 154);
    EXPECT_EQ(bytes, contents.substr(0, bytes.size()));
    EXPECT_LE(bytes.size(), fault);
    EXPECT_GE(bytes.size(), BlockReader::kBlockSize);
  }
}

// A block read ahead that the data never comes to, as a Ctrl-Z ends it
// first, fails nothing, though its read failed.
TEST(BlockReaderTest, AFailedReadAfterTheCtrlZIsNotNoted) {
  std::string contents;
  while (contents.size() < BlockReader::kBlockSize) contents += "line\r\n";
  const std::string head = contents.substr(0, BlockReader::kBlockSize - 10);
  contents = head + "\x1a" + contents + contents;
  for (bool ahead : {false, true}) {
    ConversionFailure failure;
    EXPECT_EQ(
        ReadAllFailingAt(contents, BlockReader::kBlockSize, ahead, &failure),
        head);
    EXPECT_FALSE(failure.failed());
  }
}

// A file system in memory whose reads take a while, longer than taking the
// lines of a block does even in a build for the sanitizers, and which tells
// which thread made each read.
class SlowReadFileSystem : public MemoryFileSystem {
 public:
  [[nodiscard]] int Read(FileHandle file, char* buffer, size_t size,
                         size_t* got) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    {
      std::lock_guard lock(readers_mutex_);
      readers_.push_back(std::this_thread::get_id());
    }
    return MemoryFileSystem::Read(file, buffer, size, got);
  }

  std::vector<std::thread::id> readers() {
    std::lock_guard lock(readers_mutex_);
    return readers_;
  }

 private:
  std::mutex readers_mutex_;
  std::vector<std::thread::id> readers_;
};

// Reading ahead gains only while the lines take longer than the reads: a
// caller that waits for every block reads them itself again.
TEST(BlockReaderTest, ACallerThatWaitsForTheBlocksReadsThemItself) {
  std::string contents;
  while (contents.size() < 8 * BlockReader::kBlockSize) contents += "line\r\n";
  SlowReadFileSystem file_system;
  file_system.AddFile("IN", contents);
  ConversionFailure failure;
  EXPECT_EQ(ReadAll(file_system, BlockReader::kBlockSize, true, &failure),
            contents);
  EXPECT_FALSE(failure.failed());
  std::vector<std::thread::id> readers = file_system.readers();
  ASSERT_GE(readers.size(), 9u);
  const std::thread::id caller = std::this_thread::get_id();
  EXPECT_EQ(readers.front(), caller);
  EXPECT_NE(readers[1], caller);
  EXPECT_EQ(readers.back(), caller);
}

}  // namespace
