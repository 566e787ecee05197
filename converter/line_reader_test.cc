/*
 * Checks LineReader on files held in memory: contents go in as a string, and the lines that come
 * out are compared with a list. The ReadAll() that takes a string makes its own file system and
 * expects no failure. The other leaves both to its caller, so that a test can inject a fault and
 * look at the failure afterwards.
 */
#include "converter/line_reader.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/support/memory_file_system.h"

namespace {

// Every line the reader gives for contents, and whether it failed.
std::vector<std::string> ReadAll(MemoryFileSystem& file_system,
                                 ConversionFailure* failure) {
  FileHandle file = kNoFile;
  EXPECT_EQ(file_system.OpenForReading("IN", &file), kSuccess);
  LineReader reader(file_system, file, *failure);
  std::vector<std::string> lines;
  ShortString line;
  // At the end or on a Ctrl-Z, ReadLine() gives an empty line and consumes nothing, so this check
  // alone ends the loop.
  while (!reader.AtEnd()) {
    reader.ReadLine(&line);
    lines.emplace_back(line.view());
  }
  file_system.Close(file);
  return lines;
}

std::vector<std::string> ReadAll(const std::string& contents) {
  MemoryFileSystem file_system;
  file_system.AddFile("IN", contents);
  ConversionFailure failure;
  std::vector<std::string> lines = ReadAll(file_system, &failure);
  EXPECT_FALSE(failure.failed());
  return lines;
}

std::string Repeat(char c, size_t count) { return std::string(count, c); }

TEST(LineReaderTest, SplitsLinesAsTheRulesSay) {
  using Lines = std::vector<std::string>;
  // The literals are split after \x1a because a hex escape takes in every hex digit behind it:
  // \x1aA would be one escape. The case with a NUL gives its length, 7, as the string would
  // otherwise stop at the NUL.
  struct Case {
    std::string contents;
    Lines expected;
  } cases[] = {
      {"", {}},
      {"\x1a", {}},
      {"\x1a"
       "A\r\n",
       {}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\rB\r\n", {"A", "B"}},
      {"A\r\rB", {"A", "", "B"}},
      {"A\r\n\r\n", {"A", ""}},
      {"A\n\rB", {"A\n", "B"}},
      {"A\nB\nC", {"A\nB\nC"}},
      {"A\r\n\nB\r\n", {"A", "\nB"}},
      {"last", {"last"}},
      {"A\r\nB\x1a"
       "C\r\n",
       {"A", "B"}},
      {"A\x1a\r\n", {"A"}},
      {std::string("t\tn\0x\r\n", 7), {std::string("t\tn\0x", 5)}},
      {"\r", {""}},
      {"\n", {"\n"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAll(c.contents), c.expected) << c.contents;
  }
}

TEST(LineReaderTest, KeepsTheFirst255BytesOfALine) {
  // 300 bytes: 255 are kept and the 45 of 'b' are skipped.
  std::string long_line = Repeat('a', 255) + Repeat('b', 45);
  EXPECT_EQ(ReadAll(long_line + "\r\nnext\r\n"),
            (std::vector<std::string>{Repeat('a', 255), "next"}));
  // The skipped rest stops in front of a Ctrl-Z.
  EXPECT_EQ(ReadAll(long_line + "\x1a"
                                "after\r\n"),
            (std::vector<std::string>{Repeat('a', 255)}));
  // Lines ended by a line feed alone are one line.
  std::string unix_text;
  // Ten lines of 7 bytes and forty of 8 make 390, so this too is cut at 255.
  for (int i = 0; i < 50; ++i) unix_text += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(ReadAll(unix_text + "\r\nnext"),
            (std::vector<std::string>{unix_text.substr(0, 255), "next"}));
  // Exactly 255 bytes, then the carriage return.
  EXPECT_EQ(ReadAll(Repeat('c', 255) + "\r\nd"),
            (std::vector<std::string>{Repeat('c', 255), "d"}));
}

TEST(LineReaderTest, LineEndsThatStraddleTwoBlocks) {
  // Counted from 0, the first case has its CR at byte block - 1 and its LF at byte block. If the
  // LF were not looked for after a refill, the next line would be "\nB".
  const size_t block = LineReader::kBlockSize;
  struct Case {
    std::string contents;
    std::vector<std::string> expected;
  } cases[] = {
      // CR the last byte of a block, LF the first of the next.
      {Repeat('a', block - 1) + "\r\nB", {Repeat('a', 255), "B"}},
      {Repeat('a', block - 3) + "\r\n\r\nB", {Repeat('a', 255), "", "B"}},
      // A short line whose CR ends the block.
      {Repeat('x', block - 5) + "\r\nabc\r\nB", {Repeat('x', 255), "abc", "B"}},
      {Repeat('a', block - 1) + "\r", {Repeat('a', 255)}},
      {Repeat('a', block) + "\x1aZ", {Repeat('a', 255)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAll(c.contents), c.expected);
  }
  // A line that starts near the end of a block and goes on into the next.
  std::string lines;
  std::vector<std::string> expected;
  while (lines.size() < 3 * block) {
    // Lengths run from 1 to 250, below the limit, so no line is cut. The changing letter shows a
    // line that is lost or joined to its neighbour.
    std::string line = Repeat(static_cast<char>('a' + expected.size() % 26),
                              1 + expected.size() * 7 % 250);
    lines += line + "\r\n";
    expected.push_back(line);
  }
  EXPECT_EQ(ReadAll(lines), expected);
}

TEST(LineReaderTest, AFailedReadEndsTheLinesAndIsNoted) {
  std::string contents;
  for (int i = 0; i < 20000; ++i) contents += "line\r\n";
  MemoryFileSystem file_system;
  file_system.AddFile("IN", contents);
  file_system.Inject({.operation = MemoryFileSystem::Operation::kRead,
                      .name = "IN",
                      .code = 154,
                      .at_byte = 70000});
  ConversionFailure failure;
  std::vector<std::string> lines = ReadAll(file_system, &failure);
  EXPECT_TRUE(failure.failed());
  EXPECT_EQ(failure.code(), 154);
  // 70000 bytes are 11666 lines and 4 bytes of the next. The two bounds admit 11666 or 11667
  // lines, so the piece in front of the failure may count as a line or not.
  EXPECT_LE(lines.size() * 6, 70006u);
  EXPECT_GE(lines.size() * 6, 70000u - 6);
}

}  // namespace
