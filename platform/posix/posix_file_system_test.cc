#include "platform/posix/posix_file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "gtest/gtest.h"
#include "platform/dos_codes.h"
#include "platform/posix/errno_codes.h"
#include "testing/support/scratch_directory.h"

namespace {

PathName Name(const std::string& path) { return PathName(path); }

TEST(PosixFileSystemTest, RenameNeverReplaces) {
  using RenameFunction =
      int (*)(const ScratchDirectory&, const std::string&, const std::string&);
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
  for (RenameFunction rename : {by_system, by_link}) {
    ScratchDirectory dir;
    dir.Write("A.TXT", "a");
    dir.Write("B.401", "b");
    dir.Write("FILE", "f");
    EXPECT_EQ(rename(dir, "A.TXT", "B.401"), kAccessDenied);
    EXPECT_EQ(rename(dir, "A.TXT", "A.TXT"), kAccessDenied);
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

TEST(PosixFileSystemTest, OpensOnlyFilesForReading) {
  ScratchDirectory dir;
  dir.Write("A.TXT", "abc");
  mkdir((dir / "D.TXT").c_str(), 0755);
  PosixFileSystem file_system;
  FileHandle file = kNoFile;
  EXPECT_EQ(file_system.OpenForReading(Name(dir / "MISSING"), &file),
            kFileNotFound);
  EXPECT_EQ(file_system.OpenForReading(Name(dir / "D.TXT"), &file),
            kAccessDenied);
  ASSERT_EQ(file_system.OpenForReading(Name(dir / "A.TXT"), &file), kSuccess);
  char buffer[8];
  size_t got = 0;
  EXPECT_EQ(file_system.Read(file, buffer, sizeof buffer, &got), kSuccess);
  EXPECT_EQ(std::string(buffer, got), "abc");
  size_t written = 0;
  EXPECT_NE(file_system.Write(file, "x", 1, &written), kSuccess)
      << "opened with read access only";
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_EQ(dir.Read("A.TXT"), "abc");
}

TEST(PosixFileSystemTest, CreateEmptiesButRefusesReadOnlyFiles) {
  ScratchDirectory dir;
  dir.Write("OLD.LIS", "old contents");
  dir.Write("RO.LIS", "read-only");
  chmod((dir / "RO.LIS").c_str(), 0444);
  PosixFileSystem file_system;
  FileHandle file = kNoFile;

  // Refused even for root, who could write to it.
  EXPECT_EQ(file_system.Create(Name(dir / "RO.LIS"), &file), kAccessDenied);
  EXPECT_EQ(dir.Read("RO.LIS"), "read-only");

  ASSERT_EQ(file_system.Create(Name(dir / "OLD.LIS"), &file), kSuccess);
  size_t written = 0;
  EXPECT_EQ(file_system.Write(file, "new", 3, &written), kSuccess);
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_EQ(dir.Read("OLD.LIS"), "new");

  // A file made under a umask that leaves it no write bits is still ours.
  mode_t old_mask = umask(0222);
  int created = file_system.Create(Name(dir / "NEW.LIS"), &file);
  umask(old_mask);
  ASSERT_EQ(created, kSuccess);
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_TRUE(dir.Exists("NEW.LIS"));

  EXPECT_EQ(file_system.Create(Name(dir / "NODIR/X.LIS"), &file),
            kFileNotFound);
}

// dir / file, padded with "./" and "/" to the longest name a PathName holds.
PathName LongestName(const ScratchDirectory& dir, const std::string& file) {
  std::string name = dir.path() + "/";
  while (name.size() + 2 + file.size() <= PathName::kMax) name += "./";
  if (name.size() + file.size() < PathName::kMax) name += "/";
  name += file;
  return PathName(name);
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

TEST(PosixFileSystemTest, SameFileMeansTheSameInode) {
  ScratchDirectory dir;
  dir.Write("A", "a");
  dir.Write("B", "a");
  ASSERT_EQ(link((dir / "A").c_str(), (dir / "LINK").c_str()), 0);
  PosixFileSystem file_system;
  EXPECT_TRUE(file_system.IsSameFile(Name(dir / "A"), Name(dir / "LINK")));
  EXPECT_TRUE(file_system.IsSameFile(Name(dir / "A"), Name(dir / "./A")));
  EXPECT_FALSE(file_system.IsSameFile(Name(dir / "A"), Name(dir / "B")));
  EXPECT_FALSE(file_system.IsSameFile(Name(dir / "A"), Name(dir / "MISSING")));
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
