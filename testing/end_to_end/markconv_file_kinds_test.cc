// Runs the built markconv on names that lead to no regular file: a FIFO, a
// socket, a device node and a directory, as the argument and as the output
// name. Every run has a time limit, so that one that blocks fails.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "testing/end_to_end/markconv_runner.h"
#include "testing/support/scratch_directory.h"

namespace {

const char kText[] = "Dear @AN@\r\n";
const char kRefused[] = "cannot continue, error renaming #5\r\n";
const RunOptions kTenSeconds = {.time_limit_seconds = 10};

// The kinds of file this test makes; the device needs root.
enum class Kind { kFifo, kSocket, kDevice, kDirectory };

class MarkconvFileKindsTest : public ::testing::Test {
 protected:
  ~MarkconvFileKindsTest() override {
    for (int fd : sockets_) close(fd);
  }

  // Makes a file of the kind; false when the machine does not allow it.
  bool Make(Kind kind, const std::string& name) {
    std::string path = dir_ / name;
    switch (kind) {
      case Kind::kFifo:
        return mkfifo(path.c_str(), 0644) == 0;
      case Kind::kDirectory:
        return mkdir(path.c_str(), 0755) == 0;
      case Kind::kDevice:
        // A copy of /dev/null.
        return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
      case Kind::kSocket: {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockets_.push_back(fd);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) return false;
        path.copy(address.sun_path, path.size());
        return bind(fd, reinterpret_cast<sockaddr*>(&address),
                    sizeof address) == 0;
      }
    }
    return false;
  }

  ScratchDirectory dir_;
  std::vector<int> sockets_;
};

TEST_F(MarkconvFileKindsTest, OnlyRegularFilesAreConverted) {
  ASSERT_TRUE(Make(Kind::kFifo, "P.TXT"));
  ASSERT_TRUE(Make(Kind::kSocket, "S.TXT"));
  ASSERT_TRUE(Make(Kind::kDirectory, "D.TXT"));
  ASSERT_EQ(symlink("P.TXT", (dir_ / "L.TXT").c_str()), 0);
  dir_.Write("A.TXT", kText);
  RunResult result = RunMarkconv(
      dir_, {"P.TXT", "S.TXT", "D.TXT", "L.TXT", "A.TXT"}, kTenSeconds);
  EXPECT_EQ(result.signal, 0) << "blocked";
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, "File A.TXT Converted.\r\n");
  for (const char* stem : {"P", "S", "D", "L"}) {
    EXPECT_TRUE(dir_.Exists(stem + std::string(".TXT"))) << stem;
    EXPECT_FALSE(dir_.Exists(stem + std::string(".401"))) << stem;
    EXPECT_FALSE(dir_.Exists(stem + std::string(".LIS"))) << stem;
  }
}

TEST_F(MarkconvFileKindsTest, AnOutputNameOfAnotherKindIsRefusedFirst) {
  const std::pair<Kind, const char*> outputs[] = {
      {Kind::kFifo, "P"}, {Kind::kSocket, "S"}, {Kind::kDirectory, "D"}};
  std::vector<std::string> names;
  std::string expected;
  for (const auto& [kind, stem] : outputs) {
    ASSERT_TRUE(Make(kind, stem + std::string(".LIS"))) << stem;
    dir_.Write(stem + std::string(".TXT"), kText);
    names.push_back(stem + std::string(".TXT"));
    expected += kRefused;
  }
  RunResult result = RunMarkconv(dir_, names, kTenSeconds);
  EXPECT_EQ(result.signal, 0) << "blocked";
  EXPECT_EQ(result.output, expected);
  for (const auto& [kind, stem] : outputs) {
    EXPECT_EQ(dir_.Read(stem + std::string(".TXT")), kText) << stem;
    EXPECT_FALSE(dir_.Exists(stem + std::string(".401"))) << stem;
  }
}

TEST_F(MarkconvFileKindsTest, ADeviceNodeIsNeitherConvertedNorWritten) {
  // Copies of /dev/null: as the argument, and as the output name.
  if (!Make(Kind::kDevice, "N.TXT") || !Make(Kind::kDevice, "O.LIS")) {
    GTEST_SKIP() << "mknod needs root";
  }
  dir_.Write("O.TXT", kText);
  dir_.Write("A.TXT", kText);
  RunResult result =
      RunMarkconv(dir_, {"N.TXT", "O.TXT", "A.TXT"}, kTenSeconds);
  EXPECT_EQ(result.signal, 0) << "blocked";
  EXPECT_EQ(result.output, std::string(kRefused) + "File A.TXT Converted.\r\n");
  EXPECT_TRUE(dir_.Exists("N.TXT"));
  EXPECT_FALSE(dir_.Exists("N.401"));
  EXPECT_FALSE(dir_.Exists("N.LIS"));
  EXPECT_EQ(dir_.Read("O.TXT"), kText);
  EXPECT_FALSE(dir_.Exists("O.401"));
}

}  // namespace
