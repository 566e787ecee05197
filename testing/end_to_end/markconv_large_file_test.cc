// Runs the built markconv on a file larger than 4 GiB: past every size and
// offset that 32 bits hold, which a 32-bit build must take as well.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "gtest/gtest.h"
#include "testing/end_to_end/markconv_runner.h"
#include "testing/support/conversion_model.h"
#include "testing/support/scratch_directory.h"

namespace {

constexpr int64_t k4GiB = int64_t{1} << 32;

// Writes text at offset of the file at path, made when missing.
bool WriteAt(const std::string& path, int64_t offset, const std::string& text) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool whole = pwrite(fd, text.data(), text.size(), offset) ==
               static_cast<ssize_t>(text.size());
  return close(fd) == 0 && whole;
}

TEST(MarkconvLargeFileTest, ConvertsAFileLargerThan4GiB) {
  // Lines, then a hole of NULs (a sparse file: no room on the disk) of more
  // than 4 GiB, one line, then lines that straddle the offset of 4 GiB and
  // end well past it.
  const std::string head = "Date @DD@.@DM@.@DY@\r\n";
  std::string tail = "\r\n";
  for (int i = 0; tail.size() < (1 << 20); ++i) {
    tail += "row " + std::to_string(i) + " @RN@ @D@ @UN@UN@ text\r\n";
  }
  const int64_t tail_at = k4GiB - 4096;
  const int64_t size = tail_at + static_cast<int64_t>(tail.size());
  ScratchDirectory dir;
  ASSERT_TRUE(WriteAt(dir / "BIG.TXT", 0, head));
  ASSERT_TRUE(WriteAt(dir / "BIG.TXT", tail_at, tail));

  RunResult result = RunMarkconv(dir, {"BIG.TXT"}, {.time_limit_seconds = 300});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, "File BIG.TXT Converted.\r\n");
  struct stat backup;
  ASSERT_EQ(stat((dir / "BIG.401").c_str(), &backup), 0);
  EXPECT_EQ(backup.st_size, size);
  // The line of NULs keeps its first 255 bytes however long it is: a short
  // one stands for it in the model.
  EXPECT_EQ(dir.Read("BIG.LIS"),
            ConvertTextByModel(head + std::string(300, '\0') + tail));
}

}  // namespace
