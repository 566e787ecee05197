// Ctrl-C (SIGINT) ends the program with 255 and removes the new file of the
// conversion under way, and only that.

#include "platform/posix/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "gtest/gtest.h"
#include "platform/dos_codes.h"
#include "platform/posix/posix_file_system.h"
#include "platform/system.h"
#include "testing/support/path_names.h"
#include "testing/support/scratch_directory.h"

namespace {

using InterruptDeathTest = ::testing::Test;

PathName Name(const std::string& path) { return NameOf(path); }

// In a process set up as the program's: makes the file made with CreateNew,
// does what then does with it (false when that failed), then raises SIGINT.
// The process ends there, with 255 when the interrupt ended it.
template <typename Then>
[[noreturn]] void MakeThenInterrupt(const std::string& made, Then then) {
  SetUpProcess();
  PosixFileSystem file_system;
  FileHandle file = kNoFile;
  if (file_system.CreateNew(Name(made), {}, &file) != kSuccess) _exit(1);
  if (!then(file_system, file)) _exit(2);
  raise(SIGINT);
  _exit(3);
}

TEST_F(InterruptDeathTest, RemovesTheNewFileNotYetPutInPlace) {
  ScratchDirectory dir;
  const std::string made = dir / "R.$$$";
  auto write_a_byte = [](FileSystem& file_system, FileHandle file) {
    size_t written = 0;
    return file_system.Write(file, "x", 1, &written) == kSuccess;
  };
  EXPECT_EXIT(MakeThenInterrupt(made, write_a_byte),
              testing::ExitedWithCode(kInterruptExitCode), "^$");
  EXPECT_FALSE(dir.Exists("R.$$$"));
}

TEST_F(InterruptDeathTest, KeepsTheFileOncePutInPlaceOrRemoved) {
  ScratchDirectory dir;
  const std::string made = dir / "R.$$$", output = dir / "R.LIS";
  auto put_in_place = [&](FileSystem& file_system, FileHandle file) {
    return file_system.Close(file) == kSuccess &&
           file_system.RenameReplacing(Name(made), Name(output)) == kSuccess;
  };
  EXPECT_EXIT(MakeThenInterrupt(made, put_in_place),
              testing::ExitedWithCode(kInterruptExitCode), "^$");
  EXPECT_TRUE(dir.Exists("R.LIS"));
  EXPECT_FALSE(dir.Exists("R.$$$"));
  // Removed, and the name made again by someone else: that file stays.
  auto remove_for_another = [&](FileSystem& file_system, FileHandle file) {
    if (file_system.Close(file) != kSuccess ||
        file_system.Remove(Name(made)) != kSuccess) {
      return false;
    }
    dir.Write("R.$$$", "someone else's");
    return true;
  };
  EXPECT_EXIT(MakeThenInterrupt(made, remove_for_another),
              testing::ExitedWithCode(kInterruptExitCode), "^$");
  EXPECT_EQ(dir.Read("R.$$$"), "someone else's");
  // A removal that fails, the name gone already, gives the file up too.
  std::filesystem::remove(dir / "R.$$$");
  auto removal_fails = [&](FileSystem& file_system, FileHandle file) {
    if (file_system.Close(file) != kSuccess) return false;
    std::filesystem::remove(dir / "R.$$$");
    if (file_system.Remove(Name(made)) != kFileNotFound) return false;
    dir.Write("R.$$$", "someone else's");
    return true;
  };
  EXPECT_EXIT(MakeThenInterrupt(made, removal_fails),
              testing::ExitedWithCode(kInterruptExitCode), "^$");
  EXPECT_EQ(dir.Read("R.$$$"), "someone else's");
}

TEST_F(InterruptDeathTest, NeverRemovesAFileItDidNotMake) {
  ScratchDirectory dir;
  dir.Write("R.$$$", "a file of the user's");
  EXPECT_EXIT(
      {
        SetUpProcess();
        PosixFileSystem file_system;
        FileHandle file = kNoFile;
        if (file_system.CreateNew(Name(dir / "R.$$$"), {}, &file) != kFileExists) {
          _exit(1);
        }
        raise(SIGINT);
        _exit(2);
      },
      testing::ExitedWithCode(kInterruptExitCode), "^$");
  EXPECT_EQ(dir.Read("R.$$$"), "a file of the user's");
}

TEST_F(InterruptDeathTest, AHeldInterruptEndsTheProgramOnceLetGo) {
  ScratchDirectory dir;
  EXPECT_EXIT(
      {
        SetUpProcess();
        {
          InterruptsHeld held;
          raise(SIGINT);
          dir.Write("REACHED", "");
        }
        _exit(2);
      },
      testing::ExitedWithCode(kInterruptExitCode), "^$");
  EXPECT_TRUE(dir.Exists("REACHED"));
}

}  // namespace
