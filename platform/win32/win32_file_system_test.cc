#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include <string>

#include "gtest/gtest.h"
#include "platform/dos_codes.h"
#include "testing/support/scratch_directory.h"

namespace {

PathName Name(const std::string& path) { return PathName(path); }

TEST(Win32FileSystemTest, OpensOnlyDiskFilesForReading) {
  ScratchDirectory dir;
  dir.Write("A.TXT", "abc");
  ASSERT_TRUE(CreateDirectoryA((dir / "D.TXT").c_str(), nullptr));
  const std::string pipe_name =
      "\\\\.\\pipe\\markconv-" + std::to_string(GetCurrentProcessId());
  HANDLE pipe = CreateNamedPipeA(pipe_name.c_str(), PIPE_ACCESS_DUPLEX,
                                 PIPE_TYPE_BYTE, 4, 512, 512, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  Win32FileSystem file_system;
  FileHandle file = kNoFile;
  struct Case {
    std::string name;
    int code;
  } refused[] = {
      {dir / "MISSING", kFileNotFound}, {dir / "NODIR\\A.TXT", kPathNotFound},
      {dir / "D.TXT", kAccessDenied},   {"NUL", kAccessDenied},
      {pipe_name, kAccessDenied},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(file_system.OpenForReading(Name(c.name), &file), c.code)
        << c.name;
  }
  CloseHandle(pipe);

  ASSERT_EQ(file_system.OpenForReading(Name(dir / "A.TXT"), &file), kSuccess);
  // Shared for reading only: nobody writes the file while it is read.
  EXPECT_EQ(CreateFileA((dir / "A.TXT").c_str(), GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
            INVALID_HANDLE_VALUE);
  char buffer[8];
  size_t got = 0;
  EXPECT_EQ(file_system.Read(file, buffer, sizeof buffer, &got), kSuccess);
  EXPECT_EQ(std::string(buffer, got), "abc");
  EXPECT_EQ(file_system.Read(file, buffer, sizeof buffer, &got), kSuccess);
  EXPECT_EQ(got, 0u) << "the end of the file";
  size_t written = 0;
  EXPECT_NE(file_system.Write(file, "x", 1, &written), kSuccess)
      << "opened with read access only";
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_EQ(dir.Read("A.TXT"), "abc");
}

TEST(Win32FileSystemTest, CreateNewNeverOpensWhatIsThere) {
  ScratchDirectory dir;
  dir.Write("OLD.LIS", "old contents");
  ASSERT_TRUE(CreateDirectoryA((dir / "D.LIS").c_str(), nullptr));
  Win32FileSystem file_system;
  FileHandle file = kNoFile;
  EXPECT_EQ(file_system.CreateNew(Name(dir / "OLD.LIS"), &file), kFileExists);
  EXPECT_EQ(file_system.CreateNew(Name(dir / "old.lis"), &file), kFileExists)
      << "names fold case";
  EXPECT_NE(file_system.CreateNew(Name(dir / "D.LIS"), &file), kSuccess);
  EXPECT_EQ(file_system.CreateNew(Name(dir / "NODIR\\X.LIS"), &file),
            kPathNotFound);
  EXPECT_EQ(dir.Read("OLD.LIS"), "old contents");

  ASSERT_EQ(file_system.CreateNew(Name(dir / "NEW.LIS"), &file), kSuccess);
  size_t written = 0;
  EXPECT_EQ(file_system.Write(file, "new", 3, &written), kSuccess);
  EXPECT_EQ(written, 3u);
  // Shared for deleting: the interrupt handler removes it while it is open.
  EXPECT_TRUE(DeleteFileA((dir / "NEW.LIS").c_str()));
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_FALSE(dir.Exists("NEW.LIS"));
}

TEST(Win32FileSystemTest, CopyPermissionsRefusesWhatIsNoWritableDiskFile) {
  ScratchDirectory dir;
  dir.Write("RO.LIS", "read-only");
  ASSERT_TRUE(
      SetFileAttributesA((dir / "RO.LIS").c_str(), FILE_ATTRIBUTE_READONLY));
  dir.Write("OLD.LIS", "old");
  ASSERT_TRUE(CreateDirectoryA((dir / "D.LIS").c_str(), nullptr));
  Win32FileSystem file_system;
  FileHandle file = kNoFile;
  ASSERT_EQ(file_system.CreateNew(Name(dir / "NEW"), &file), kSuccess);
  struct Case {
    std::string name;
    int code;
  } cases[] = {
      // Refused also where Windows would let the program replace it, as
      // Wine does for root.
      {dir / "RO.LIS", kAccessDenied},       {dir / "D.LIS", kAccessDenied},
      {dir / "OLD.LIS", kSuccess},           {dir / "MISSING.LIS", kSuccess},
      {dir / "NODIR\\X.LIS", kPathNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file_system.CopyPermissions(Name(c.name), file), c.code)
        << c.name;
  }
  EXPECT_EQ(file_system.Close(file), kSuccess);
  SetFileAttributesA((dir / "RO.LIS").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(dir.Read("RO.LIS"), "read-only");
}

TEST(Win32FileSystemTest, RenameReplacingReplacesAFileNotADirectory) {
  ScratchDirectory dir;
  dir.Write("NEW", "new");
  dir.Write("OUT.LIS", "old");
  ASSERT_TRUE(CreateHardLinkA((dir / "KEPT").c_str(), (dir / "OUT.LIS").c_str(),
                              nullptr));
  ASSERT_TRUE(CreateDirectoryA((dir / "D.LIS").c_str(), nullptr));
  Win32FileSystem file_system;
  EXPECT_EQ(
      file_system.RenameReplacing(Name(dir / "NEW"), Name(dir / "OUT.LIS")),
      kSuccess);
  EXPECT_FALSE(dir.Exists("NEW"));
  EXPECT_EQ(dir.Read("OUT.LIS"), "new");
  EXPECT_EQ(dir.Read("KEPT"), "old") << "another name of the old file";
  dir.Write("NEW", "new");
  EXPECT_EQ(file_system.RenameReplacing(Name(dir / "NEW"), Name(dir / "D.LIS")),
            kAccessDenied);
  EXPECT_EQ(dir.Read("NEW"), "new");
  EXPECT_EQ(
      file_system.RenameReplacing(Name(dir / "MISSING"), Name(dir / "OUT.LIS")),
      kFileNotFound);
}

TEST(Win32FileSystemTest, RemoveRemovesAFile) {
  ScratchDirectory dir;
  dir.Write("A", "a");
  Win32FileSystem file_system;
  EXPECT_EQ(file_system.Remove(Name(dir / "A")), kSuccess);
  EXPECT_FALSE(dir.Exists("A"));
  EXPECT_EQ(file_system.Remove(Name(dir / "A")), kFileNotFound);
}

TEST(Win32FileSystemTest, RenameNeverReplaces) {
  ScratchDirectory dir;
  dir.Write("A.TXT", "a");
  dir.Write("B.401", "b");
  dir.Write("FILE", "f");
  ASSERT_TRUE(CreateDirectoryA((dir / "D.401").c_str(), nullptr));
  Win32FileSystem file_system;
  auto rename = [&](const std::string& from, const std::string& to) {
    return file_system.Rename(Name(dir / from), Name(dir / to));
  };
  EXPECT_EQ(rename("A.TXT", "B.401"), kAccessDenied);
  EXPECT_EQ(rename("A.TXT", "D.401"), kAccessDenied);
  EXPECT_EQ(dir.Read("A.TXT"), "a");
  EXPECT_EQ(dir.Read("B.401"), "b");
  EXPECT_EQ(rename("MISSING", "C.401"), kFileNotFound);
  EXPECT_EQ(rename("A.TXT", "NODIR\\A.401"), kPathNotFound);
  EXPECT_EQ(rename("A.TXT", "FILE\\A.401"), kPathNotFound);
  EXPECT_EQ(rename("A.TXT", "A.401"), kSuccess);
  EXPECT_FALSE(dir.Exists("A.TXT"));
  EXPECT_EQ(dir.Read("A.401"), "a");
}

// A second drive, D:, on another volume than the scratch directory: the
// tests under Wine map one to another file system.
bool HasOtherDrive(const ScratchDirectory& dir) {
  Win32FileSystem file_system;
  FileIdentity here, there;
  return file_system.IdentifyName(Name(dir.path()), &here) == kSuccess &&
         file_system.IdentifyName("D:\\", &there) == kSuccess &&
         here.volume != there.volume;
}

TEST(Win32FileSystemTest, RenameToAnotherDriveIsRefusedWith17) {
  ScratchDirectory dir;
  if (!HasOtherDrive(dir)) {
    GTEST_SKIP() << "needs a drive D: on another volume than " << dir.path();
  }
  dir.Write("A.TXT", "a");
  const std::string there =
      "D:\\markconv-" + std::to_string(GetCurrentProcessId()) + ".401";
  Win32FileSystem file_system;
  EXPECT_EQ(file_system.Rename(Name(dir / "A.TXT"), Name(there)),
            kNotSameDevice);
  EXPECT_EQ(dir.Read("A.TXT"), "a");
  EXPECT_EQ(GetFileAttributesA(there.c_str()), INVALID_FILE_ATTRIBUTES)
      << "never copied";
  DeleteFileA(there.c_str());
}

TEST(Win32FileSystemTest, IdentityIsTheVolumeAndTheFileIndex) {
  ScratchDirectory dir;
  dir.Write("A.TXT", "a");
  dir.Write("B.TXT", "a");
  ASSERT_TRUE(CreateHardLinkA((dir / "LINK.LIS").c_str(),
                              (dir / "A.TXT").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((dir / "D").c_str(), nullptr));
  Win32FileSystem file_system;
  auto identify = [&](const std::string& name) {
    FileIdentity identity;
    EXPECT_EQ(file_system.IdentifyName(Name(dir / name), &identity), kSuccess)
        << name;
    return identity;
  };
  FileIdentity a = identify("A.TXT");
  EXPECT_TRUE(a.regular);
  EXPECT_TRUE(SameFile(a, identify("LINK.LIS")));
  EXPECT_TRUE(SameFile(a, identify("a.txt"))) << "names fold case";
  EXPECT_TRUE(SameFile(a, identify("D\\..\\A.TXT")));
  EXPECT_FALSE(SameFile(a, identify("B.TXT")));
  EXPECT_FALSE(identify("D").regular);

  FileHandle file = kNoFile;
  ASSERT_EQ(file_system.OpenForReading(Name(dir / "A.TXT"), &file), kSuccess);
  FileIdentity opened;
  EXPECT_EQ(file_system.Identify(file, &opened), kSuccess);
  EXPECT_TRUE(SameFile(a, opened));
  EXPECT_TRUE(opened.regular);
  EXPECT_EQ(file_system.Close(file), kSuccess);

  FileIdentity device;
  EXPECT_EQ(file_system.IdentifyName("NUL", &device), kSuccess);
  EXPECT_FALSE(device.regular);
  FileIdentity missing;
  EXPECT_EQ(file_system.IdentifyName(Name(dir / "MISSING"), &missing),
            kFileNotFound);
  EXPECT_EQ(file_system.IdentifyName(Name(dir / "NODIR\\X"), &missing),
            kPathNotFound);
}

TEST(Win32FileSystemTest, ReadsAndWritesLargeBlocksWhole) {
  ScratchDirectory dir;
  std::string data(3 << 20, 'x');
  for (size_t i = 0; i < data.size(); i += 4093) data[i] = '\n';
  Win32FileSystem file_system;
  FileHandle file = kNoFile;
  ASSERT_EQ(file_system.CreateNew(Name(dir / "BIG"), &file), kSuccess);
  size_t written = 0;
  EXPECT_EQ(file_system.Write(file, data.data(), data.size(), &written),
            kSuccess);
  EXPECT_EQ(written, data.size());
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_EQ(dir.Read("BIG"), data) << "no text-mode translation";

  ASSERT_EQ(file_system.OpenForReading(Name(dir / "BIG"), &file), kSuccess);
  std::string back(data.size() + 1, '\0');
  size_t total = 0, got = 0;
  do {
    ASSERT_EQ(
        file_system.Read(file, back.data() + total, back.size() - total, &got),
        kSuccess);
    total += got;
  } while (got > 0 && total < back.size());
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_EQ(back.substr(0, total), data);
}

}  // namespace
