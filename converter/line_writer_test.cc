/*
 * Drives LineWriter into a file system in memory and compares the bytes of the file with the text
 * handed in. WriteAll() sends whole lines, with or without the thread that writes behind, and also
 * serves the tests that inject faults. Shape() plays the caller that fills the block in place and
 * hands its lines over. Flush() comes before each Close(), since lines handed over may still sit
 * in the block or be with the thread.
 */
#include "converter/line_writer.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "converter/translation/translation.h"
#include "gtest/gtest.h"
#include "testing/support/memory_file_system.h"

namespace {

using Operation = MemoryFileSystem::Operation;

// The lines come to about 4.5 million bytes, a little over four blocks.
constexpr int kLines = 80000;

// Shared by all the tests, so only one writer may be alive at a time. Bytes of an earlier writer
// stay in it, but a new one starts with used_ at 0.
LineWriter::Storage storage;

// The number shows a line out of place, and the 0 to 89 dots vary the length, so that block
// borders fall at different points of a line.
std::string LineText(int i) {
  return "line " + std::to_string(i) +
         std::string(static_cast<size_t>(i % 90), '.');
}

std::string CompleteOutput() {
  std::string all;
  for (int i = 0; i < kLines; ++i) all += LineText(i) + "\r\n";
  return all;
}

// Writes kLines lines to OUT and returns what OUT holds afterwards; with
// behind, the blocks after the first few lines are written on a thread of
// their own.
std::string WriteAll(MemoryFileSystem& file_system, ConversionFailure* failure,
                     bool behind = false) {
  FileHandle file = kNoFile;
  EXPECT_EQ(file_system.CreateNew(PathName("OUT"), {}, &file), kSuccess);
  {
    LineWriter writer(file_system, file, *failure, storage);
    for (int i = 0; i < kLines; ++i) {
      // The first ten lines are still in the block at this point, so the switch has to keep them
      // ahead of the rest.
      if (behind && i == 10) writer.StartWritingBehind();
      std::string line = LineText(i) + "\r\n";
      writer.WriteLines(line.data(), line.size());
    }
    writer.Flush();
  }
  EXPECT_EQ(file_system.Close(file), kSuccess);
  return file_system.Contents("OUT");
}

TEST(LineWriterTest, WritesTheLinesInOrderAcrossBlocks) {
  // With more full blocks than the writer owns, at least one has to be filled a second time, which
  // would show a block reused before it was written.
  ASSERT_GT(CompleteOutput().size(),
            (WriteBehind::kBlocks + 1) * LineWriter::kBlockSize);
  for (bool behind : {false, true}) {
    MemoryFileSystem file_system;
    ConversionFailure failure;
    EXPECT_EQ(WriteAll(file_system, &failure, behind), CompleteOutput())
        << behind;
    EXPECT_FALSE(failure.failed());
  }
}

TEST(LineWriterTest, WritesLargeRunsAsTheyAre) {
  const std::string all = CompleteOutput();
  MemoryFileSystem file_system;
  FileHandle file = kNoFile;
  ASSERT_EQ(file_system.CreateNew(PathName("OUT"), {}, &file), kSuccess);
  ConversionFailure failure;
  {
    LineWriter writer(file_system, file, failure, storage);
    // Just behind the first CR LF found from the middle on, so that the last run starts with a
    // whole line. The run up to here is some 2.25 million bytes, more than two blocks, so
    // WriteLines() has to cut it and make room twice.
    size_t half = all.find("\r\n", all.size() / 2) + 2;
    writer.WriteLines(all.data(), 6);
    writer.WriteLines(all.data() + 6, half - 6);
    writer.WriteLines(all.data() + half, all.size() - half);
    writer.Flush();
  }
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_EQ(file_system.Contents("OUT"), all);
}

// Puts text into the block as ShapeLines would, a few bytes at a time, and
// hands over the whole lines among the bytes shaped: up to the last CR LF.
void Shape(LineWriter& writer, const std::string& text, size_t step) {
  for (size_t at = 0; at < text.size(); at += step) {
    size_t count = std::min(step, text.size() - at);
    // This leaves room for kShapeRoom bytes and promises no more, so step must not be larger.
    // MakeRoom() keeps the bytes not handed over, but may move them, so shape_target() is asked
    // for afterwards.
    if (writer.shape_room() < kShapeRoom) writer.MakeRoom();
    std::copy_n(text.data() + at, count, writer.shape_target());
    writer.CommitShaped(count);
    std::string_view shaped(writer.shaped(), writer.shaped_size());
    // With a step of 1 the CR arrives alone, and its line stays under way until the LF follows.
    size_t end = shaped.rfind("\r\n");
    // Without this check, npos + 2 would wrap round to 1 and hand over a single byte.
    if (end != std::string_view::npos) writer.HandOver(end + 2);
  }
}

TEST(LineWriterTest, WritesShapedLinesAsTheyAreOnceHandedOver) {
  std::string lines;
  for (int i = 0; i < 4000; ++i) {
    lines += "@UN@ " + LineText(i) + (i % 7 == 0 ? "@T@TA@" : "") + "\r\n";
  }
  // A step of 1 splits every marker and every CR LF; kShapeRoom is the most that Shape() can take
  // at once.
  for (size_t step : {size_t{1}, size_t{61}, size_t{kShapeRoom}}) {
    MemoryFileSystem file_system;
    FileHandle file = kNoFile;
    ASSERT_EQ(file_system.CreateNew(PathName("OUT"), {}, &file), kSuccess);
    ConversionFailure failure;
    {
      LineWriter writer(file_system, file, failure, storage);
      // The text ends in CR LF, so all of it is handed over and no line is under way, as
      // WriteLines() requires.
      Shape(writer, lines, step);
      // Lines done already keep their place after shaped ones.
      writer.WriteLines("@UN@\r\n", 6);
      Shape(writer, "under way @UN@", step);
      writer.Flush();
      EXPECT_TRUE(file_system.Contents("OUT") == lines + "@UN@\r\n")
          << "the line under way stays in the block; step " << step;
      writer.EndLine();
      writer.Flush();
      EXPECT_TRUE(file_system.Contents("OUT") == lines + "@UN@\r\n")
          << "a line ended but not handed over stays too; step " << step;
      // The 14 bytes of text and the CR LF, 16 in all, which the flushes before moved to the front
      // of the block but did not write.
      writer.HandOver(writer.shaped_size());
      writer.Flush();
    }
    EXPECT_EQ(file_system.Close(file), kSuccess);
    EXPECT_TRUE(file_system.Contents("OUT") ==
                lines + "@UN@\r\nunder way @UN@\r\n")
        << "the bytes handed over, markers and all, as they are; step " << step;
    EXPECT_FALSE(failure.failed());
  }
}

TEST(LineWriterTest, AfterAFailedWriteTheFileHoldsWhatTheDiskTook) {
  const std::string complete = CompleteOutput();
  constexpr uint64_t kBlock = LineWriter::kBlockSize;
  struct Case {
    uint64_t at_byte;
    bool short_write;
  } cases[] = {
      {0, false},
      {0, true},
      {1, true},
      {100, true},
      {100, false},
      {kBlock - 1, true},
      {kBlock, true},
      {kBlock + 4464, true},
      {kBlock + 4464, false},
      {2 * kBlock + 1, true},
      {complete.size() - 1, true},
  };
  // With behind, a failure on the thread is noted only at a later MakeRoom() or in Flush(), so the
  // checks wait until WriteAll() has returned.
  for (bool behind : {false, true}) {
    for (const Case& c : cases) {
      MemoryFileSystem file_system;
      file_system.Inject({.operation = Operation::kWrite,
                          .name = "OUT",
                          .code = kDiskWriteError,
                          .at_byte = c.at_byte,
                          .short_write = c.short_write});
      ConversionFailure failure;
      std::string written = WriteAll(file_system, &failure, behind);
      std::string at = std::to_string(c.at_byte) + (behind ? " behind" : "");
      EXPECT_TRUE(failure.failed()) << at;
      EXPECT_EQ(failure.code(), kDiskWriteError);
      EXPECT_EQ(written, complete.substr(0, written.size())) << at;
      if (c.short_write) {
        EXPECT_EQ(written.size(), c.at_byte)
            << "a full disk keeps what it took: " << at;
      } else {
        EXPECT_LE(written.size(), c.at_byte);
        // Without a short write, less than a block may be missing in front of the fault: at kBlock
        // + 4464, the file must hold more than 4464 bytes.
        EXPECT_GT(written.size() + LineWriter::kBlockSize, c.at_byte);
      }
      // The fault struck once: nothing was written after it.
      EXPECT_EQ(file_system.struck(), 1) << at;
    }
  }
}

TEST(LineWriterTest, AWriteThatTakesNothingIsAFullDisk) {
  // The disk takes the bytes up to at_byte and then reports success for
  // writes that take none: asked again and again, it would never say no.
  const std::string complete = CompleteOutput();
  for (bool behind : {false, true}) {
    for (uint64_t at_byte :
         {uint64_t{0}, uint64_t{100}, uint64_t{LineWriter::kBlockSize},
          uint64_t{complete.size() - 1}}) {
      MemoryFileSystem file_system;
      file_system.Inject({.operation = Operation::kWrite,
                          .name = "OUT",
                          .at_byte = at_byte,
                          .silently_full = true});
      ConversionFailure failure;
      std::string written = WriteAll(file_system, &failure, behind);
      // The fault is given no code, so this one has to come from noticing that a write took no
      // bytes.
      EXPECT_EQ(failure.code(), kDiskWriteError) << at_byte << behind;
      EXPECT_EQ(written, complete.substr(0, at_byte)) << at_byte << behind;
    }
  }
}

}  // namespace
