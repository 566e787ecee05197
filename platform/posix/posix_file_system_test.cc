#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/dos_codes.h"
#include "platform/posix/errno_codes.h"
#include "platform/posix/rename_fallbacks.h"
#include "testing/support/path_names.h"
#include "testing/support/scratch_directory.h"

namespace {

PathName Name(const std::string& path) { return NameOf(path); }

TEST(PosixFileSystemTest, RenameNeverReplaces) {
  using RenameFunction =
      int (*)(const ScratchDirectory&, const std::string&, const std::string&);
  // The system's way and both ways for file systems without it.
  RenameFunction by_system = [](const ScratchDirectory& dir,
                                const std::string& from,
                                const std::string& to) {
    PosixFileSystem file_system;
    return file_system.Rename(Name(dir / from), Name(dir / to));
  };
  RenameFunction by_link = [](const ScratchDirectory& dir,
                              const std::string& from, const std::string& to) {
    return RenameByLink((dir / from).c_str(), (dir / to).c_str());
  };
  RenameFunction unless_taken = [](const ScratchDirectory& dir,
                                   const std::string& from,
                                   const std::string& to) {
    return RenameUnlessTaken((dir / from).c_str(), (dir / to).c_str());
  };
  for (RenameFunction rename : {by_system, by_link, unless_taken}) {
    ScratchDirectory dir;
    dir.Write("A.TXT", "a");
    dir.Write("B.401", "b");
    dir.Write("FILE", "f");
    ASSERT_EQ(link((dir / "A.TXT").c_str(), (dir / "H.401").c_str()), 0);
    ASSERT_EQ(symlink("NOWHERE", (dir / "S.401").c_str()), 0);
    EXPECT_EQ(rename(dir, "A.TXT", "B.401"), kAccessDenied);
    EXPECT_EQ(rename(dir, "A.TXT", "A.TXT"), kAccessDenied);
    // Another name of the same file, and a link that leads nowhere, are
    // taken names too.
    EXPECT_EQ(rename(dir, "A.TXT", "H.401"), kAccessDenied);
    EXPECT_EQ(rename(dir, "A.TXT", "S.401"), kAccessDenied);
    EXPECT_TRUE(dir.Exists("A.TXT"));
    EXPECT_EQ(dir.Read("A.TXT"), "a");
    EXPECT_EQ(dir.Read("B.401"), "b");
    EXPECT_EQ(rename(dir, "MISSING", "C.401"), kFileNotFound);
    EXPECT_EQ(rename(dir, "A.TXT", "NODIR/A.401"), kFileNotFound);
    EXPECT_EQ(rename(dir, "A.TXT", "FILE/A.401"), kPathNotFound);
    EXPECT_EQ(rename(dir, "A.TXT", "A.401"), kSuccess);
    EXPECT_FALSE(dir.Exists("A.TXT"));
    EXPECT_EQ(dir.Read("A.401"), "a");
  }
}

// Fails the test, instead of holding the suite, when an open blocks.
class TimeLimit {
 public:
  TimeLimit() { alarm(30); }
  ~TimeLimit() { alarm(0); }
};

// A directory holding a file, a directory, a FIFO, a socket and symbolic
// links; and /dev/null, a device.
class FileKindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("A.TXT", "abc");
    ASSERT_EQ(mkdir((dir_ / "D.TXT").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((dir_ / "P.TXT").c_str(), 0644), 0);
    socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::string path = dir_ / "S.TXT";
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(
        bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address),
        0);
    ASSERT_EQ(symlink("A.TXT", (dir_ / "L1").c_str()), 0);
    ASSERT_EQ(symlink("L1", (dir_ / "L2").c_str()), 0);
    ASSERT_EQ(symlink("MISSING", (dir_ / "DANGLING").c_str()), 0);
    ASSERT_EQ(symlink("LOOP", (dir_ / "LOOP").c_str()), 0);
  }
  void TearDown() override { close(socket_); }

  // The names that lead to anything but a regular file.
  std::vector<std::string> Others() const {
    return {dir_ / "D.TXT", dir_ / "P.TXT", dir_ / "S.TXT", "/dev/null"};
  }

  TimeLimit time_limit_;
  ScratchDirectory dir_;
  PosixFileSystem file_system_;
  int socket_ = -1;
};

TEST_F(FileKindsTest, OpensOnlyRegularFilesForReading) {
  FileHandle file = kNoFile;
  EXPECT_EQ(file_system_.OpenForReading(Name(dir_ / "MISSING"), &file),
            kFileNotFound);
  for (const std::string& name : Others()) {
    EXPECT_EQ(file_system_.OpenForReading(Name(name), &file), kAccessDenied)
        << name;
  }
  for (const char* name : {"A.TXT", "L2"}) {
    ASSERT_EQ(file_system_.OpenForReading(Name(dir_ / name), &file), kSuccess);
    char buffer[8];
    size_t got = 0;
    EXPECT_EQ(file_system_.Read(file, buffer, sizeof buffer, &got), kSuccess);
    EXPECT_EQ(std::string(buffer, got), "abc");
    size_t written = 0;
    EXPECT_NE(file_system_.Write(file, "x", 1, &written), kSuccess)
        << "opened with read access only";
    EXPECT_EQ(file_system_.Close(file), kSuccess);
  }
  EXPECT_EQ(dir_.Read("A.TXT"), "abc");
}

TEST_F(FileKindsTest, OpensOnlyRegularFilesForWriting) {
  FileHandle file = kNoFile;
  for (const std::string& name : Others()) {
    EXPECT_EQ(file_system_.OpenForWriting(Name(name), &file), kAccessDenied)
        << name;
  }
  // A FIFO with a reader would take the bytes: it is refused all the same.
  int reader = open((dir_ / "P.TXT").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(file_system_.OpenForWriting(Name(dir_ / "P.TXT"), &file),
            kAccessDenied);
  close(reader);
}

TEST(PosixFileSystemTest, OpenForWritingKeepsTheBytesUntilEmptied) {
  ScratchDirectory dir;
  dir.Write("OLD.LIS", "old contents");
  dir.Write("RO.LIS", "read-only");
  chmod((dir / "RO.LIS").c_str(), 0444);
  PosixFileSystem file_system;
  FileHandle file = kNoFile;

  // Refused even for root, who could write to it.
  EXPECT_EQ(file_system.OpenForWriting(Name(dir / "RO.LIS"), &file),
            kAccessDenied);
  EXPECT_EQ(dir.Read("RO.LIS"), "read-only");

  ASSERT_EQ(file_system.OpenForWriting(Name(dir / "OLD.LIS"), &file), kSuccess);
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_EQ(dir.Read("OLD.LIS"), "old contents");

  ASSERT_EQ(file_system.OpenForWriting(Name(dir / "OLD.LIS"), &file), kSuccess);
  EXPECT_EQ(file_system.Empty(file), kSuccess);
  size_t written = 0;
  EXPECT_EQ(file_system.Write(file, "new", 3, &written), kSuccess);
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_EQ(dir.Read("OLD.LIS"), "new");

  // A file made here and written to is emptied too.
  ASSERT_EQ(file_system.OpenForWriting(Name(dir / "MADE.LIS"), &file),
            kSuccess);
  EXPECT_EQ(file_system.Write(file, "abc", 3, &written), kSuccess);
  EXPECT_EQ(file_system.Empty(file), kSuccess);
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_TRUE(dir.Exists("MADE.LIS"));
  EXPECT_EQ(dir.Read("MADE.LIS"), "");

  // A file made under a umask that leaves it no write bits is still ours.
  mode_t old_mask = umask(0222);
  int created = file_system.OpenForWriting(Name(dir / "NEW.LIS"), &file);
  umask(old_mask);
  ASSERT_EQ(created, kSuccess);
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_TRUE(dir.Exists("NEW.LIS"));

  EXPECT_EQ(file_system.OpenForWriting(Name(dir / "NODIR/X.LIS"), &file),
            kFileNotFound);
}

// dir / file, padded with "./" and "/" to the longest name a PathName holds.
PathName LongestName(const ScratchDirectory& dir, const std::string& file) {
  std::string name = dir.path() + "/";
  while (name.size() + 2 + file.size() <= PathName::kMax) name += "./";
  if (name.size() + file.size() < PathName::kMax) name += "/";
  name += file;
  return NameOf(name);
}

TEST(PosixFileSystemTest, TakesNamesOfTheLongestLength) {
  ScratchDirectory dir;
  dir.Write("A.TXT", "a");
  PathName from = LongestName(dir, "A.TXT"), to = LongestName(dir, "A.401");
  ASSERT_EQ(from.length(), PathName::kMax);
  ASSERT_EQ(to.length(), PathName::kMax);
  PosixFileSystem file_system;
  FileHandle file = kNoFile;
  ASSERT_EQ(file_system.OpenForReading(from, &file), kSuccess);
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_EQ(file_system.Rename(from, to), kSuccess);
  EXPECT_EQ(dir.Read("A.401"), "a");
}

TEST_F(FileKindsTest, IdentifiesFilesWhateverNameLeadsThere) {
  ASSERT_EQ(link((dir_ / "A.TXT").c_str(), (dir_ / "HARD").c_str()), 0);
  dir_.Write("B.TXT", "abc");
  FileIdentity a, other;
  ASSERT_EQ(file_system_.IdentifyName(Name(dir_ / "A.TXT"), &a), kSuccess);
  EXPECT_TRUE(a.regular);
  for (const char* name : {"HARD", "L1", "L2", "./A.TXT"}) {
    ASSERT_EQ(file_system_.IdentifyName(Name(dir_ / name), &other), kSuccess)
        << name;
    EXPECT_TRUE(SameFile(a, other)) << name;
  }
  ASSERT_EQ(file_system_.IdentifyName(Name(dir_ / "B.TXT"), &other), kSuccess);
  EXPECT_FALSE(SameFile(a, other));

  // An open file has the identity of the name it was opened by.
  FileHandle file = kNoFile;
  ASSERT_EQ(file_system_.OpenForReading(Name(dir_ / "L2"), &file), kSuccess);
  EXPECT_EQ(file_system_.Identify(file, &other), kSuccess);
  EXPECT_TRUE(SameFile(a, other));
  EXPECT_TRUE(other.regular);
  file_system_.Close(file);

  // A file made for writing, and the next file that gets its descriptor.
  ASSERT_EQ(file_system_.OpenForWriting(Name(dir_ / "NEW"), &file), kSuccess);
  FileIdentity made, named;
  EXPECT_EQ(file_system_.Identify(file, &made), kSuccess);
  ASSERT_EQ(file_system_.IdentifyName(Name(dir_ / "NEW"), &named), kSuccess);
  EXPECT_TRUE(SameFile(made, named));
  file_system_.Close(file);
  ASSERT_EQ(file_system_.OpenForReading(Name(dir_ / "B.TXT"), &file), kSuccess);
  ASSERT_EQ(file_system_.Identify(file, &made), kSuccess);
  ASSERT_EQ(file_system_.IdentifyName(Name(dir_ / "B.TXT"), &named), kSuccess);
  EXPECT_TRUE(SameFile(made, named));
  file_system_.Close(file);

  for (const std::string& name : Others()) {
    ASSERT_EQ(file_system_.IdentifyName(Name(name), &other), kSuccess) << name;
    EXPECT_FALSE(other.regular) << name;
  }
  EXPECT_EQ(file_system_.IdentifyName(Name(dir_ / "MISSING"), &other),
            kFileNotFound);
  EXPECT_EQ(file_system_.IdentifyName(Name(dir_ / "DANGLING"), &other),
            kFileNotFound);
  EXPECT_EQ(file_system_.IdentifyName(Name(dir_ / "LOOP"), &other),
            kPathNotFound);
}

TEST(DosCodeFromErrnoTest, MapsToTheDosNumbers) {
  struct Case {
    int error;
    int code;
  } cases[] = {
      {0, 0},       {ENOENT, 2},   {ENOTDIR, 3}, {ENAMETOOLONG, 3},
      {ELOOP, 3},   {EMFILE, 4},   {EACCES, 5},  {EPERM, 5},
      {EEXIST, 5},  {EISDIR, 5},   {EBADF, 6},   {ENOMEM, 8},
      {EXDEV, 17},  {ENOSPC, 101}, {EFBIG, 101}, {EDQUOT, 101},
      {EROFS, 150}, {EINVAL, 1},   {EIO, 162},   {ENXIO, 162},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosCodeFromErrno(c.error), c.code) << c.error;
  }
}

}  // namespace
