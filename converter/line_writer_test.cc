#include "converter/line_writer.h"

#include <string>

#include "gtest/gtest.h"
#include "testing/support/memory_file_system.h"

namespace {

using Operation = MemoryFileSystem::Operation;

constexpr int kLines = 3000;

std::string LineText(int i) {
  return "line " + std::to_string(i) +
         std::string(static_cast<size_t>(i % 90), '.');
}

std::string CompleteOutput() {
  std::string all;
  for (int i = 0; i < kLines; ++i) all += LineText(i) + "\r\n";
  return all;
}

// Writes kLines lines to OUT and returns what OUT holds afterwards.
std::string WriteAll(MemoryFileSystem& file_system,
                     ConversionFailure* failure) {
  FileHandle file = kNoFile;
  EXPECT_EQ(file_system.OpenForWriting("OUT", &file), kSuccess);
  {
    LineWriter writer(file_system, file, *failure);
    for (int i = 0; i < kLines; ++i) {
      writer.WriteLine(ShortString(LineText(i)));
    }
    writer.Flush();
  }
  file_system.Close(file);
  return file_system.Contents("OUT");
}

TEST(LineWriterTest, EndsEveryLineWithCarriageReturnAndLineFeed) {
  MemoryFileSystem file_system;
  ConversionFailure failure;
  ASSERT_GT(CompleteOutput().size(), 2 * LineWriter::kBlockSize);
  EXPECT_EQ(WriteAll(file_system, &failure), CompleteOutput());
  EXPECT_FALSE(failure.failed());

  FileHandle file = kNoFile;
  ASSERT_EQ(file_system.OpenForWriting("EMPTY", &file), kSuccess);
  {
    LineWriter writer(file_system, file, failure);
    writer.WriteLine("");
    writer.Flush();
  }
  file_system.Close(file);
  EXPECT_EQ(file_system.Contents("EMPTY"), "\r\n");
}

TEST(LineWriterTest, AfterAFailedWriteTheFileHoldsWhatTheDiskTook) {
  const std::string complete = CompleteOutput();
  struct Case {
    uint64_t at_byte;
    bool short_write;
  } cases[] = {
      {0, false},
      {0, true},
      {1, true},
      {100, true},
      {100, false},
      {65535, true},
      {65536, true},
      {70000, true},
      {70000, false},
      {150001, true},
      {complete.size() - 1, true},
  };
  for (const Case& c : cases) {
    MemoryFileSystem file_system;
    file_system.Inject({.operation = Operation::kWrite,
                        .name = "OUT",
                        .code = kDiskWriteError,
                        .at_byte = c.at_byte,
                        .short_write = c.short_write});
    ConversionFailure failure;
    std::string written = WriteAll(file_system, &failure);
    EXPECT_TRUE(failure.failed()) << c.at_byte;
    EXPECT_EQ(failure.code(), kDiskWriteError);
    EXPECT_EQ(written, complete.substr(0, written.size())) << c.at_byte;
    if (c.short_write) {
      EXPECT_EQ(written.size(), c.at_byte) << "a full disk keeps what it took";
    } else {
      EXPECT_LE(written.size(), c.at_byte);
      EXPECT_GT(written.size() + LineWriter::kBlockSize, c.at_byte);
    }
  }
}

}  // namespace
