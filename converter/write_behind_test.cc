#include "converter/write_behind.h"

#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "testing/support/memory_file_system.h"

namespace {

constexpr size_t kSize = 1000;
char storage[WriteBehind::kBlocks][kSize];
char* const kStorage[WriteBehind::kBlocks] = {storage[0], storage[1]};

// Hands over count blocks, each of its own byte, then finishes; returns
// what the file holds and *code what Finish() said.
std::string HandOverBlocks(MemoryFileSystem& file_system, int count,
                           int* code) {
  FileHandle file = kNoFile;
  EXPECT_EQ(file_system.CreateNew(PathName("OUT"), {}, &file), kSuccess);
  {
    WriteBehind behind(file_system, file, kStorage);
    EXPECT_TRUE(behind.running());
    for (int i = 0; i < count; ++i) {
      // Each block is free to fill: none of the writes of earlier ones
      // still read it.
      std::memset(behind.block(), 'a' + i % 26, kSize);
      behind.HandOver(kSize - static_cast<size_t>(i));
    }
    *code = behind.Finish();
  }
  EXPECT_EQ(file_system.Close(file), kSuccess);
  return file_system.Contents("OUT");
}

std::string Expected(int count) {
  std::string all;
  for (int i = 0; i < count; ++i) {
    all.append(kSize - static_cast<size_t>(i), static_cast<char>('a' + i % 26));
  }
  return all;
}

TEST(WriteBehindTest, WritesTheBlocksInTheOrderHandedOver) {
  MemoryFileSystem file_system;
  int code = -1;
  EXPECT_EQ(HandOverBlocks(file_system, 200, &code), Expected(200));
  EXPECT_EQ(code, kSuccess);
}

TEST(WriteBehindTest, AfterAFailedWriteNothingMoreIsWritten) {
  for (bool passing : {false, true}) {
    MemoryFileSystem file_system;
    // Within the fifth block; a passing fault would let the next writes
    // through.
    file_system.Inject({.operation = MemoryFileSystem::Operation::kWrite,
                        .name = "OUT",
                        .code = 101,
                        .at_byte = 4500,
                        .transient = passing});
    int code = -1;
    std::string written = HandOverBlocks(file_system, 50, &code);
    EXPECT_EQ(code, 101) << passing;
    EXPECT_EQ(written, Expected(4)) << passing;
    EXPECT_EQ(file_system.struck(), 1) << passing;
  }
}

}  // namespace
