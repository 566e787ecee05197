#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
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
    return RenameByLink(AT_FDCWD, (dir / from).c_str(), AT_FDCWD,
                        (dir / to).c_str());
  };
  RenameFunction unless_taken = [](const ScratchDirectory& dir,
                                   const std::string& from,
                                   const std::string& to) {
    return RenameUnlessTaken(AT_FDCWD, (dir / from).c_str(), AT_FDCWD,
                             (dir / to).c_str());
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
    EXPECT_FALSE(dir.Exists("C.401")) << "a failed rename leaves no name";
    EXPECT_EQ(rename(dir, "A.TXT", "NODIR/A.401"), kFileNotFound);
    EXPECT_EQ(rename(dir, "A.TXT", "FILE/A.401"), kPathNotFound);
    EXPECT_EQ(rename(dir, "A.TXT", "A.401"), kSuccess);
    EXPECT_FALSE(dir.Exists("A.TXT"));
    EXPECT_EQ(dir.Read("A.401"), "a");
  }
}

TEST(PosixFileSystemTest, NeverOpensTheFilePassedOverByAnyName) {
  ScratchDirectory dir;
  dir.Write("PROGRAM", "p");
  dir.Write("OTHER", "o");
  ASSERT_EQ(link((dir / "PROGRAM").c_str(), (dir / "LINKED").c_str()), 0);
  ASSERT_EQ(symlink("PROGRAM", (dir / "SYMBOLIC").c_str()), 0);
  PosixFileSystem file_system;
  file_system.PassOver((dir / "SYMBOLIC").c_str());
  for (const char* name : {"PROGRAM", "LINKED", "SYMBOLIC"}) {
    FileHandle file = kNoFile;
    EXPECT_EQ(file_system.OpenForReading(Name(dir / name), &file),
              kAccessDenied)
        << name;
  }
  FileHandle file = kNoFile;
  ASSERT_EQ(file_system.OpenForReading(Name(dir / "OTHER"), &file), kSuccess);
  EXPECT_EQ(file_system.Close(file), kSuccess);
  // A path that leads nowhere passes nothing over.
  PosixFileSystem nothing_passed_over;
  nothing_passed_over.PassOver((dir / "MISSING").c_str());
  ASSERT_EQ(nothing_passed_over.OpenForReading(Name(dir / "PROGRAM"), &file),
            kSuccess);
  EXPECT_EQ(nothing_passed_over.Close(file), kSuccess);
}

TEST(RenameFallbacksTest, OnlyATakenNameStopsTheWayToThePlaceholder) {
  // A link refused for what the file system or server lacks goes on to the
  // placeholder way, which makes a backup; only a taken name is code 5.
  struct Case {
    int error;
    int code;
  } cases[] = {
      {EEXIST, kAccessDenied},       {EPERM, kInvalidFunction},
      {EACCES, kInvalidFunction},    {EOPNOTSUPP, kInvalidFunction},
      {EXDEV, kInvalidFunction},     {EMLINK, kInvalidFunction},
      {ENOSYS, kInvalidFunction},    {EIO, kInvalidFunction},
      {ENOENT, kFileNotFound},       {ENOTDIR, kPathNotFound},
      {ENAMETOOLONG, kPathNotFound}, {ELOOP, kPathNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinkRefusal(c.error), c.code) << "errno " << c.error;
  }
  // A real refusal: a link across file systems.
  ScratchDirectory here, there("/dev/shm");
  struct stat a, b;
  if (stat(here.path().c_str(), &a) != 0 ||
      stat(there.path().c_str(), &b) != 0 || a.st_dev == b.st_dev) {
    GTEST_SKIP() << "needs /dev/shm on another file system than the temp "
                    "folder";
  }
  here.Write("A.TXT", "a");
  EXPECT_EQ(RenameByLink(AT_FDCWD, (here / "A.TXT").c_str(), AT_FDCWD,
                         (there / "A.401").c_str()),
            kInvalidFunction);
  EXPECT_EQ(here.Read("A.TXT"), "a");
  EXPECT_FALSE(there.Exists("A.401"));
}

using RenameByLinkDeathTest = ::testing::Test;

TEST_F(RenameByLinkDeathTest, AnOldNameThatStaysTakesTheNewNameBack) {
  // The file's folder may not be written, the new name's may: the link is
  // made, the old name cannot go. Root may write anywhere, so the rename
  // runs as nobody.
  ScratchDirectory dir;
  const std::string from = dir / "RO/A.TXT", to = dir / "RW/A.401";
  ASSERT_EQ(mkdir((dir / "RO").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "RW").c_str(), 0755), 0);
  dir.Write("RO/A.TXT", "a");
  const uid_t nobody = 65534;
  if (geteuid() == 0) {
    for (const char* name : {"RO", "RW", "RO/A.TXT"}) {
      ASSERT_EQ(chown((dir / name).c_str(), nobody, nobody), 0);
    }
  }
  ASSERT_EQ(chmod((dir / "RO").c_str(), 0555), 0);
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) {
          _exit(100);
        }
        _exit(RenameByLink(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str()));
      },
      testing::ExitedWithCode(kAccessDenied), "");
  EXPECT_EQ(dir.Read("RO/A.TXT"), "a");
  EXPECT_FALSE(dir.Exists("RW/A.401"));
  chmod((dir / "RO").c_str(), 0755);
}

// Fails the test, instead of holding the suite, when an open blocks.
class TimeLimit {
 public:
  // When 30 seconds pass, SIGALRM ends the process by its default action. A process has a single
  // alarm, so a second TimeLimit alive at the same time would reset this one.
  TimeLimit() { alarm(30); }
  // Cancels the pending alarm, which would otherwise strike in a later test.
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
    // Strictly less, so that at least one zero byte of the cleared address remains after the path;
    // string::copy adds no terminator.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    // Binding is what makes S.TXT appear in the directory as a socket.
    ASSERT_EQ(
        bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address),
        0);
    ASSERT_EQ(symlink("A.TXT", (dir_ / "L1").c_str()), 0);
    // L2 leads to L1 and on to A.TXT, so opening it takes two steps. MISSING is not created, and
    // LOOP points at itself, which gives ELOOP when followed.
    ASSERT_EQ(symlink("L1", (dir_ / "L2").c_str()), 0);
    ASSERT_EQ(symlink("MISSING", (dir_ / "DANGLING").c_str()), 0);
    ASSERT_EQ(symlink("LOOP", (dir_ / "LOOP").c_str()), 0);
  }
  // Runs even when an assertion stops SetUp early; socket_ may then still be -1, for which close
  // merely fails.
  void TearDown() override { close(socket_); }

  // The names that lead to anything but a regular file.
  std::vector<std::string> Others() const {
    return {dir_ / "D.TXT", dir_ / "P.TXT", dir_ / "S.TXT", "/dev/null"};
  }

  // Declared first, so the alarm is set before the other members are built and cancelled after
  // they are destroyed.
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
    // A plain open of a FIFO for reading waits for a writer, which TimeLimit would end. Opening a
    // socket gives ENXIO, which DosCodeFromErrno maps to 162, yet here every kind must give the
    // same code 5.
    EXPECT_EQ(file_system_.OpenForReading(Name(name), &file), kAccessDenied)
        << name;
  }
  for (const char* name : {"A.TXT", "L2"}) {
    ASSERT_EQ(file_system_.OpenForReading(Name(dir_ / name), &file), kSuccess);
    // Larger than the three bytes of the file, so a single read brings them all and got must come
    // back as 3.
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

TEST_F(FileKindsTest, CreateNewNeverOpensWhatIsThere) {
  std::vector<std::string> names = Others();
  // Creating through DANGLING without O_EXCL would follow the link and make MISSING; with it, a
  // symbolic link counts as a taken name wherever it leads.
  for (const char* name : {"A.TXT", "L1", "DANGLING", "LOOP"}) {
    names.push_back(dir_ / name);
  }
  // A FIFO with a reader would take bytes: it is as taken as the rest.
  int reader = open((dir_ / "P.TXT").c_str(), O_RDONLY | O_NONBLOCK);
  // With O_NONBLOCK a FIFO opens for reading at once, with no writer there; without it this open
  // would wait.
  ASSERT_GE(reader, 0);
  FileHandle file = kNoFile;
  for (const std::string& name : names) {
    EXPECT_EQ(file_system_.CreateNew(Name(name), {}, &file), kFileExists)
        << name;
  }
  close(reader);
  EXPECT_EQ(dir_.Read("A.TXT"), "abc");
  EXPECT_FALSE(dir_.Exists("MISSING")) << "a link that leads nowhere stays so";
}

// The permission bits of a file.
mode_t ModeOf(const std::string& path) {
  struct stat status;
  // lstat describes a symbolic link itself, not its target. The mask keeps the set-user-ID,
  // set-group-ID and sticky bits beside the nine permission bits. A failure gives 0, the same as a
  // file with no bits at all.
  return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A read that falls short at the size the file had when opened is its end, and
// the next read says so without asking the system again; a file that was
// larger than that by the first read is read whole.
TEST(PosixFileSystemTest, ReadsToTheEndOfAFile) {
  ScratchDirectory dir;
  PosixFileSystem file_system;
  // Asking for 100 gets 3 bytes, short at the size on opening, so XYZ added afterwards is not
  // seen. Asking for 1 gets a, b and c as whole reads, so reading goes on into XYZ. Grown first, a
  // request for 100 gets all 6 bytes; requests for 2 pass through 2, 4 and 6, never 3, so XYZ is
  // not written in that case.
  struct Case {
    const char* what;
    size_t ask;
    bool grow_before_reading;
    std::string expected;
  } cases[] = {
      {"one short read at the size", 100, false, "abc"},
      {"whole reads meet no end before what is added", 1, false, "abcXYZ"},
      {"grown after opening", 100, true, "abcdef"},
      {"grown, in whole reads", 2, true, "abcdef"},
  };
  for (const Case& c : cases) {
    dir.Write("IN", "abc");
    FileHandle file = kNoFile;
    ASSERT_EQ(file_system.OpenForReading(Name(dir / "IN"), &file), kSuccess);
    // The handle is already open, so the file held 3 bytes on opening and holds 6 by the first
    // read.
    if (c.grow_before_reading) dir.Write("IN", "abcdef");
    std::string bytes;
    char buffer[100];
    size_t got = 0;
    // The limit of 10 bytes, above the 6 that the longest case expects, stops the loop should Read
    // fail to report the end with got at 0.
    do {
      ASSERT_EQ(file_system.Read(file, buffer, c.ask, &got), kSuccess);
      bytes.append(buffer, got);
      // Added once the first three bytes are read.
      if (bytes.size() == 3) dir.Write("IN", "abcXYZ");
    } while (got > 0 && bytes.size() < 10);
    EXPECT_EQ(file_system.Close(file), kSuccess);
    EXPECT_EQ(bytes, c.expected) << c.what;
  }
}

TEST(PosixFileSystemTest, CreateNewMakesAnEmptyFileOfItsOwn) {
  ScratchDirectory dir;
  PosixFileSystem file_system;
  FileHandle file = kNoFile;
  // With an empty model the file starts from 0600 and the umask only takes away: 0600 less 022 or
  // 077 is still 0600, while less 0222 it is 0400.
  struct Case {
    mode_t umask;
    mode_t mode;
  } cases[] = {{022, 0600}, {077, 0600}, {0222, 0400}};
  for (const Case& c : cases) {
    // The number comes out in decimal, giving NEW18, NEW63 and NEW146. The names must differ, as
    // CreateNew refuses one that exists.
    const std::string name = "NEW" + std::to_string(c.umask);
    mode_t old_mask = umask(c.umask);
    int code = file_system.CreateNew(Name(dir / name), {}, &file);
    // Restored before the assertion, which would leave the test on failure with the umask still
    // changed.
    umask(old_mask);
    ASSERT_EQ(code, kSuccess) << c.umask;
    // Writable through its handle, whatever its bits say.
    size_t written = 0;
    EXPECT_EQ(file_system.Write(file, "new", 3, &written), kSuccess);
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(file_system.Close(file), kSuccess);
    EXPECT_EQ(dir.Read(name), "new");
    EXPECT_EQ(ModeOf(dir / name), c.mode)
        << "made from no file: owner-only, less the umask";
  }
  EXPECT_EQ(file_system.CreateNew(Name(dir / "NODIR/X.LIS"), {}, &file),
            kFileNotFound);
}

TEST(PosixFileSystemTest, WriteJoinedWritesBothPiecesEndToEnd) {
  ScratchDirectory dir;
  dir.Write("IN", "text");
  PosixFileSystem file_system;
  FileHandle file = kNoFile, source = kNoFile;
  ASSERT_EQ(file_system.CreateNew(Name(dir / "NEW"), {}, &file), kSuccess);
  struct Case {
    std::string first, second;
  } cases[] = {{"ab", "cde"}, {"", "f"}, {"g", ""}};
  for (const Case& c : cases) {
    size_t written = 0;
    EXPECT_EQ(
        file_system.WriteJoined(file, c.first.data(), c.first.size(),
                                c.second.data(), c.second.size(), &written),
        kSuccess);
    EXPECT_EQ(written, c.first.size() + c.second.size());
  }
  EXPECT_EQ(file_system.Close(file), kSuccess);
  EXPECT_EQ(dir.Read("NEW"), "abcdefg");
  // A handle that cannot be written fails it with the system's code.
  ASSERT_EQ(file_system.OpenForReading(Name(dir / "IN"), &source), kSuccess);
  size_t written = 1;
  EXPECT_EQ(file_system.WriteJoined(source, "a", 1, "b", 1, &written),
            kInvalidHandle);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(file_system.Close(source), kSuccess);
}

TEST(PosixFileSystemTest, CopyPermissionsGivesTheBitsOfTheFileItself) {
  const bool root = geteuid() == 0;
  struct Case {
    const char* what;
    bool (*set_up)(const ScratchDirectory&);
    int code;
    mode_t mode;  // of the new file afterwards
  } cases[] = {
      {"missing", [](const ScratchDirectory&) { return true; }, kSuccess, 0600},
      {"a private file",
       [](const ScratchDirectory& dir) {
         dir.Write("OLD", "");
         return chmod((dir / "OLD").c_str(), 0640) == 0;
       },
       kSuccess, 0640},
      {"a file with a set-group-ID bit, which the new file never has",
       [](const ScratchDirectory& dir) {
         dir.Write("OLD", "");
         return chmod((dir / "OLD").c_str(), 02664) == 0;
       },
       kSuccess, 0664},
      {"writable by its group only",
       [](const ScratchDirectory& dir) {
         dir.Write("OLD", "");
         return chmod((dir / "OLD").c_str(), 0464) == 0;
       },
       kSuccess, 0464},
      {"read-only",
       [](const ScratchDirectory& dir) {
         dir.Write("OLD", "");
         return chmod((dir / "OLD").c_str(), 0444) == 0;
       },
       kAccessDenied, 0600},
      {"a symbolic link to a read-only file, which is not followed",
       [](const ScratchDirectory& dir) {
         dir.Write("RO", "");
         return chmod((dir / "RO").c_str(), 0444) == 0 &&
                symlink("RO", (dir / "OLD").c_str()) == 0;
       },
       kSuccess, 0600},
      {"a directory",
       [](const ScratchDirectory& dir) {
         return mkdir((dir / "OLD").c_str(), 0755) == 0;
       },
       kAccessDenied, 0600},
      {"a FIFO",
       [](const ScratchDirectory& dir) {
         return mkfifo((dir / "OLD").c_str(), 0644) == 0;
       },
       kAccessDenied, 0600},
  };
  // The file read grants every read, so that none is taken away; the look
  // at OLD is CopyPermissions' own. Without an earlier file the new one takes
  // the file read's bits less the umask.
  NewFileModel model;
  model.replaces = true;
  mode_t old_mask = umask(077);
  for (const Case& c : cases) {
    ScratchDirectory dir;
    ASSERT_TRUE(c.set_up(dir)) << c.what;
    dir.Write("SOURCE", "");
    ASSERT_EQ(chmod((dir / "SOURCE").c_str(), 0644), 0);
    PosixFileSystem file_system;
    ASSERT_EQ(file_system.OpenForReading(Name(dir / "SOURCE"), &model.source),
              kSuccess);
    FileHandle file = kNoFile;
    ASSERT_EQ(file_system.CreateNew(Name(dir / "NEW"), model, &file), kSuccess);
    EXPECT_EQ(file_system.CopyPermissions(Name(dir / "OLD"), model, file),
              c.code)
        << c.what;
    EXPECT_EQ(file_system.Close(file), kSuccess);
    EXPECT_EQ(file_system.Close(model.source), kSuccess);
    EXPECT_EQ(ModeOf(dir / "NEW"), c.mode) << c.what;
  }
  umask(old_mask);
  // As root, the owner and group of the file read; an earlier file of its
  // owner lends its bits, set-user-ID aside, one of anyone else nothing.
  if (root) {
    struct Owner {
      const char* what;
      uid_t old_owner;
      mode_t mode;
    } owners[] = {
        {"the earlier file of the text's owner", 1234, 0640},
        {"the earlier file of another user", 4321, 0644},
    };
    for (const Owner& o : owners) {
      ScratchDirectory dir;
      dir.Write("OLD", "");
      ASSERT_EQ(chown((dir / "OLD").c_str(), o.old_owner, 8765), 0);
      ASSERT_EQ(chmod((dir / "OLD").c_str(), 04640), 0);
      dir.Write("SOURCE", "");
      ASSERT_EQ(chown((dir / "SOURCE").c_str(), 1234, 5678), 0);
      ASSERT_EQ(chmod((dir / "SOURCE").c_str(), 0644), 0);
      old_mask = umask(022);
      PosixFileSystem file_system;
      ASSERT_EQ(file_system.OpenForReading(Name(dir / "SOURCE"), &model.source),
                kSuccess);
      FileHandle file = kNoFile;
      ASSERT_EQ(file_system.CreateNew(Name(dir / "NEW"), model, &file),
                kSuccess);
      EXPECT_EQ(file_system.CopyPermissions(Name(dir / "OLD"), model, file),
                kSuccess);
      umask(old_mask);
      EXPECT_EQ(file_system.Close(file), kSuccess);
      EXPECT_EQ(file_system.Close(model.source), kSuccess);
      struct stat status;
      ASSERT_EQ(stat((dir / "NEW").c_str(), &status), 0);
      EXPECT_EQ(status.st_uid, 1234u) << o.what;
      EXPECT_EQ(status.st_gid, 5678u) << o.what;
      EXPECT_EQ(status.st_mode & 07777, o.mode) << o.what;
    }
  }
}

// Makes NEW as the converter makes a new LIS from SOURCE, to replace OLD
// where there is one, under the umask given: the bits NEW had when made, and
// those it has once CopyPermissions is done (-1 for a failure).
struct MadeModes {
  // No real mode is negative, so -1 cannot be mistaken for a file with no bits.
  int created = -1;
  int final = -1;
};
MadeModes MakeAsTheConverter(const ScratchDirectory& dir, mode_t mask) {
  // A file system of its own: it learns the umask once.
  auto file_system = std::make_unique<PosixFileSystem>();
  MadeModes modes;
  NewFileModel model;
  FileIdentity old;
  model.replaces =
      file_system->IdentifyName(Name(dir / "OLD"), &old) == kSuccess;
  model.replaced = old.access;
  if (file_system->OpenForReading(Name(dir / "SOURCE"), &model.source) !=
      kSuccess) {
    return modes;
  }
  mode_t old_mask = umask(mask);
  FileHandle file = kNoFile;
  if (file_system->CreateNew(Name(dir / "NEW"), model, &file) == kSuccess) {
    struct stat status;
    if (fstat(static_cast<int>(file), &status) == 0) {
      modes.created = static_cast<int>(status.st_mode & 07777);
    }
    if (file_system->CopyPermissions(Name(dir / "OLD"), model, file) ==
        kSuccess) {
      modes.final = static_cast<int>(ModeOf(dir / "NEW"));
    }
    static_cast<void>(file_system->Close(file));
  }
  umask(old_mask);
  static_cast<void>(file_system->Close(model.source));
  return modes;
}

TEST(PosixFileSystemTest, TheNewFileIsNeverMoreOpenThanTheLisItBecomes) {
  // A named file's translation is never more readable than the named file;
  // without an earlier output of its owner it takes the named file's bits
  // less the umask, as a copy does; with one, that one's bits, less the
  // reads the named file lacks, and never a set-ID bit. The new file is
  // owner-only until it has its owner, group and bits. As root, it is the
  // named file's owner's, in the named file's group, whatever group a
  // set-group-ID folder gives. The cases of another owner or folder group
  // need root.
  constexpr int kNone = -1;
  enum Where { kPlain, kOtherOwner, kGroupFolder };
  struct Case {
    mode_t umask;
    mode_t source;
    int old;  // the earlier output's bits, or kNone
    mode_t final;
    Where where = kPlain;  // the earlier output another user's, or the
                           // folder set-group-ID of another group
  } cases[] = {
      {022, 0600, kNone, 0600},
      {022, 0644, kNone, 0644},
      {077, 0644, kNone, 0600},
      {022, 0755, kNone, 0755},
      {022, 0600, 0600, 0600},
      {022, 0600, 0644, 0600},
      {022, 0640, 0666, 0662},
      {022, 0644, 0640, 0640},
      {077, 0644, 0644, 0644},
      {022, 0644, 02664, 0664},
      {022, 0644, 04755, 0755},
      {022, 0400, 0644, 0600},
      {0, 0444, 0666, 0666},
      {022, 0600, 0644, 0600, kOtherOwner},
      {022, 0644, 0666, 0644, kOtherOwner},
      {077, 0644, 0200, 0600, kOtherOwner},
      {022, 0640, kNone, 0640, kGroupFolder},
      {022, 0640, 0660, 0660, kGroupFolder},
      {077, 0644, kNone, 0600, kGroupFolder},
      {002, 0600, kNone, 0600, kGroupFolder},
  };
  const bool root = geteuid() == 0;
  for (const Case& c : cases) {
    if (!root && c.where != kPlain) continue;
    ScratchDirectory dir;
    dir.Write("SOURCE", "text");
    ASSERT_EQ(chmod((dir / "SOURCE").c_str(), c.source), 0);
    if (root) {
      ASSERT_EQ(chown((dir / "SOURCE").c_str(), 1234, 5678), 0);
    }
    if (c.where == kGroupFolder) {
      ASSERT_EQ(chown(dir.path().c_str(), 0, 8765), 0);
      ASSERT_EQ(chmod(dir.path().c_str(), 02777), 0);
    }
    if (c.old != kNone) {
      dir.Write("OLD", "earlier");
      if (root) {
        ASSERT_EQ(chown((dir / "OLD").c_str(),
                        c.where == kOtherOwner ? 4321 : 1234, 8765),
                  0);
      }
      ASSERT_EQ(chmod((dir / "OLD").c_str(), static_cast<mode_t>(c.old)), 0);
    }
    MadeModes modes = MakeAsTheConverter(dir, c.umask);
    char at[96];
    snprintf(at, sizeof at, "umask %03o, source %04o, old %04o, case %d",
             static_cast<unsigned>(c.umask), static_cast<unsigned>(c.source),
             static_cast<unsigned>(c.old), static_cast<int>(c.where));
    EXPECT_EQ(modes.final, static_cast<int>(c.final)) << at;
    ASSERT_GE(modes.created, 0) << at;
    // Made with no bit the end lacks; another user's text (as root), also
    // owner-only until it has its owner.
    EXPECT_EQ(modes.created & ~static_cast<int>(c.final), 0)
        << "made " << modes.created << ", " << at;
    if (root) {
      EXPECT_EQ(modes.created & 077, 0)
          << "made " << modes.created << ", " << at;
    }
    if (root) {
      struct stat status;
      ASSERT_EQ(stat((dir / "NEW").c_str(), &status), 0);
      EXPECT_EQ(status.st_uid, 1234u) << at;
      EXPECT_EQ(status.st_gid, 5678u) << at;
    }
  }
}

// The extended attributes of a file, name=value each, in order.
std::string AttributesOf(const std::string& path) {
  char names[4096];
  // The names come back to back, each ended by a zero byte, and size counts them all. A failure
  // gives -1, so the loop does not run and the result is empty.
  ssize_t size = llistxattr(path.c_str(), names, sizeof names);
  std::vector<std::string> all;
  for (ssize_t at = 0; at < size;) {
    std::string name(names + at);
    // Steps over the name and its zero byte.
    at += static_cast<ssize_t>(name.size()) + 1;
    char value[4096];
    ssize_t length = lgetxattr(path.c_str(), name.c_str(), value, sizeof value);
    // A value that cannot be read, or is longer than the buffer, is listed as empty, so its name
    // still counts in a comparison.
    all.push_back(
        name + "=" +
        std::string(value, length < 0 ? 0 : static_cast<size_t>(length)));
  }
  // The system promises no order for the names, so two files with equal attributes could otherwise
  // give different strings.
  std::sort(all.begin(), all.end());
  std::string joined;
  for (const std::string& one : all) joined += one + ";";
  return joined;
}

// What getfacl shows of a file's ACL.
std::string AclOf(const std::string& path) {
  std::string shown;
  FILE* pipe = popen(
      ("getfacl --omit-header --absolute-names '" + path + "' 2>/dev/null")
          .c_str(),
      "r");
  if (pipe == nullptr) return shown;
  // A line longer than the buffer arrives in pieces, which join again as they are appended.
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) shown += buffer;
  pclose(pipe);
  return shown;
}

TEST(PosixFileSystemTest, TheNewFileKeepsTheAttributesAndAclOfTheOld) {
  ScratchDirectory dir;
  dir.Write("OLD", "earlier");
  dir.Write("SOURCE", "text");
  ASSERT_EQ(chmod((dir / "SOURCE").c_str(), 0644), 0);
  const std::string old = dir / "OLD";
  // The length 4 covers the letters of the value without a terminating zero; flags of 0 allow both
  // making and replacing the attribute.
  if (setxattr(old.c_str(), "user.note", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "the temp folder keeps no user attributes";
  }
  if (std::system(
          ("setfacl -m u:nobody:---,g::r--,o::r-- '" + old + "' 2>/dev/null")
              .c_str()) != 0) {
    GTEST_SKIP() << "no setfacl (acl), or the temp folder keeps no ACL";
  }
  // Taken before the new file is made, so the comparisons are with OLD as it first stood.
  const std::string before = AttributesOf(old), acl = AclOf(old);
  // AclOf gives an empty string when getfacl cannot run, and two empty strings would pass as equal
  // below.
  ASSERT_NE(acl.find("user:nobody:---"), std::string::npos) << acl;
  MadeModes modes = MakeAsTheConverter(dir, 022);
  EXPECT_EQ(modes.final, static_cast<int>(ModeOf(old)));
  EXPECT_EQ(AttributesOf(dir / "NEW"), before);
  EXPECT_EQ(AclOf(dir / "NEW"), acl);
  // A private named file: the ACL's reads go as the bits' do, for the
  // named user too, held back by the mask.
  ASSERT_EQ(unlink((dir / "NEW").c_str()), 0);
  // Gives the named user a read for the private SOURCE to take away. The 0600 set next grants no
  // read to group or others.
  ASSERT_EQ(std::system(("setfacl -m u:nobody:r-- '" + old + "'").c_str()), 0);
  ASSERT_EQ(chmod((dir / "SOURCE").c_str(), 0600), 0);
  modes = MakeAsTheConverter(dir, 022);
  // Where an ACL has a mask, the group bits of the mode show that mask, so 0600 means it is empty.
  // The entry for nobody keeps its r--, and getfacl marks it as effectively ---.
  EXPECT_EQ(modes.final, 0600);
  const std::string private_acl = AclOf(dir / "NEW");
  EXPECT_NE(private_acl.find("user:nobody:r--\t#effective:---"),
            std::string::npos)
      << private_acl;
  EXPECT_NE(private_acl.find("mask::---"), std::string::npos) << private_acl;
  EXPECT_NE(private_acl.find("other::---"), std::string::npos) << private_acl;
}

TEST(PosixFileSystemTest, NoAttributeThatGrantsPowersIsHandedOn) {
  // The powers a program file is given, and what only the system's services
  // set, stay with the earlier file; a user attribute goes along.
  if (geteuid() != 0) GTEST_SKIP() << "only root sets these attributes";
  ScratchDirectory dir;
  dir.Write("OLD", "earlier");
  dir.Write("SOURCE", "text");
  const std::string old = dir / "OLD";
  // A capability set of version 2: CAP_DAC_READ_SEARCH permitted.
  const unsigned char capability[20] = {0, 0, 0, 2, 4};
  if (setxattr(old.c_str(), "security.capability", capability,
               sizeof capability, 0) != 0 ||
      setxattr(old.c_str(), "trusted.note", "system's", 8, 0) != 0 ||
      setxattr(old.c_str(), "user.note", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "the temp folder keeps no such attributes";
  }
  ASSERT_GE(MakeAsTheConverter(dir, 022).final, 0);
  EXPECT_EQ(AttributesOf(dir / "NEW"), "user.note=kept;");
}

TEST(PosixFileSystemTest, TheNewFileKeepsTheNoDumpMarkOfTheOld) {
  ScratchDirectory dir;
  dir.Write("OLD", "earlier");
  dir.Write("SOURCE", "text");
  if (std::system(("chattr +d '" + (dir / "OLD") + "' 2>/dev/null").c_str()) !=
      0) {
    GTEST_SKIP() << "the temp folder keeps no no-dump mark (chattr +d)";
  }
  // A final mode of at least 0 means that creation and CopyPermissions both succeeded, so the
  // flags below are those of a finished file.
  ASSERT_GE(MakeAsTheConverter(dir, 022).final, 0);
  int fd = open((dir / "NEW").c_str(), O_RDONLY);
  int flags = 0;
  bool got = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (fd >= 0) close(fd);
  EXPECT_TRUE(got);
  // Only this bit is compared, because a file system may set flags of its own, as ext4 does for
  // extents.
  EXPECT_NE(flags & FS_NODUMP_FL, 0);
}

TEST(PosixFileSystemTest, RenameReplacingReplacesTheNameItself) {
  PosixFileSystem file_system;
  struct Case {
    const char* what;
    bool (*set_up)(const ScratchDirectory&);
    int code;
  } cases[] = {
      {"nothing", [](const ScratchDirectory&) { return true; }, kSuccess},
      {"a file",
       [](const ScratchDirectory& dir) {
         dir.Write("OUT", "old");
         return true;
       },
       kSuccess},
      {"a read-only file",
       [](const ScratchDirectory& dir) {
         // Replacing a name needs write permission on the folder only, so a read-only OUT gives
         // way here, although CopyPermissions refuses a read-only OLD.
         dir.Write("OUT", "old");
         return chmod((dir / "OUT").c_str(), 0444) == 0;
       },
       kSuccess},
      {"a symbolic link to another file",
       [](const ScratchDirectory& dir) {
         return symlink("OTHER", (dir / "OUT").c_str()) == 0;
       },
       kSuccess},
      {"a symbolic link that leads nowhere",
       [](const ScratchDirectory& dir) {
         return symlink("NOWHERE", (dir / "OUT").c_str()) == 0;
       },
       kSuccess},
      {"a directory",
       [](const ScratchDirectory& dir) {
         return mkdir((dir / "OUT").c_str(), 0755) == 0;
       },
       kAccessDenied},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    dir.Write("NEW", "new");
    dir.Write("OTHER", "other");
    ASSERT_TRUE(c.set_up(dir)) << c.what;
    EXPECT_EQ(file_system.RenameReplacing(Name(dir / "NEW"), Name(dir / "OUT")),
              c.code)
        << c.what;
    if (c.code == kSuccess) {
      EXPECT_FALSE(dir.Exists("NEW")) << c.what;
      EXPECT_EQ(dir.Read("OUT"), "new") << c.what;
      struct stat status;
      // lstat, because stat would follow a link left in place and report the regular file behind
      // it.
      ASSERT_EQ(lstat((dir / "OUT").c_str(), &status), 0);
      EXPECT_TRUE(S_ISREG(status.st_mode)) << "no link any more: " << c.what;
    } else {
      EXPECT_EQ(dir.Read("NEW"), "new") << c.what;
    }
    // Writing through the link at OUT would have changed OTHER, or made NOWHERE, in place of
    // replacing the link.
    EXPECT_EQ(dir.Read("OTHER"), "other") << c.what;
    EXPECT_FALSE(dir.Exists("NOWHERE")) << c.what;
  }
  ScratchDirectory dir;
  EXPECT_EQ(file_system.RenameReplacing(Name(dir / "MISSING"), Name(dir / "X")),
            kFileNotFound);
}

TEST(PosixFileSystemTest, RemoveRemovesTheNameItself) {
  ScratchDirectory dir;
  dir.Write("A", "a");
  dir.Write("B", "b");
  ASSERT_EQ(symlink("B", (dir / "LINK").c_str()), 0);
  PosixFileSystem file_system;
  EXPECT_EQ(file_system.Remove(Name(dir / "A")), kSuccess);
  EXPECT_EQ(file_system.Remove(Name(dir / "LINK")), kSuccess);
  EXPECT_FALSE(dir.Exists("A"));
  EXPECT_FALSE(dir.Exists("LINK"));
  EXPECT_EQ(dir.Read("B"), "b");
  EXPECT_EQ(file_system.Remove(Name(dir / "A")), kFileNotFound);
}

// dir / file, padded with "./" and "/" to the longest name a PathName holds.
PathName LongestName(const ScratchDirectory& dir, const std::string& file) {
  // Neither "./" nor a doubled "/" changes where a path leads. With a limit of 20, a start of 8
  // bytes and a file of 5, the loop stops at 14, as 14 + 2 + 5 is 21; the single "/" then makes 15
  // + 5 = 20.
  std::string name = dir.path() + "/";
  while (name.size() + 2 + file.size() <= PathName::kMax) name += "./";
  if (name.size() + file.size() < PathName::kMax) name += "/";
  name += file;
  return NameOf(name);
}

TEST(PosixFileSystemTest, TakesNamesOfTheLongestLength) {
  ScratchDirectory dir;
  dir.Write("A.TXT", "a");
  // Both file names have five characters, so both paths get the same padding and reach the limit
  // exactly.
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
  // The same bytes as A.TXT in a separate file, so a comparison by content or size would wrongly
  // call them one.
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
  EXPECT_EQ(file_system_.Close(file), kSuccess);

  // A file made new, and the next file that gets its descriptor.
  ASSERT_EQ(file_system_.CreateNew(Name(dir_ / "NEW"), {}, &file), kSuccess);
  FileIdentity made, named;
  EXPECT_EQ(file_system_.Identify(file, &made), kSuccess);
  ASSERT_EQ(file_system_.IdentifyName(Name(dir_ / "NEW"), &named), kSuccess);
  EXPECT_TRUE(SameFile(made, named));
  EXPECT_EQ(file_system_.Close(file), kSuccess);
  // POSIX hands out the lowest free descriptor, so B.TXT gets the number that NEW just gave up. An
  // identity remembered for that number must not outlive Close.
  ASSERT_EQ(file_system_.OpenForReading(Name(dir_ / "B.TXT"), &file), kSuccess);
  ASSERT_EQ(file_system_.Identify(file, &made), kSuccess);
  ASSERT_EQ(file_system_.IdentifyName(Name(dir_ / "B.TXT"), &named), kSuccess);
  EXPECT_TRUE(SameFile(made, named));
  EXPECT_EQ(file_system_.Close(file), kSuccess);

  // Identifying succeeds for these kinds, unlike opening them for reading; the regular flag is
  // what tells them apart.
  for (const std::string& name : Others()) {
    ASSERT_EQ(file_system_.IdentifyName(Name(name), &other), kSuccess) << name;
    EXPECT_FALSE(other.regular) << name;
  }
  EXPECT_EQ(file_system_.IdentifyName(Name(dir_ / "MISSING"), &other),
            kFileNotFound);
  // The link exists as a name, but IdentifyName follows it and meets ENOENT. LOOP ends in ELOOP,
  // which is code 3.
  EXPECT_EQ(file_system_.IdentifyName(Name(dir_ / "DANGLING"), &other),
            kFileNotFound);
  EXPECT_EQ(file_system_.IdentifyName(Name(dir_ / "LOOP"), &other),
            kPathNotFound);
}

TEST(DosCodeFromErrnoTest, MapsToTheDosNumbers) {
  // The codes are written as numbers, so a changed constant in the DOS codes would show here.
  // EXDEV and EIO have codes of their own, 17 and 162, though LinkRefusal turns both into 1 for a
  // refused link.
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
