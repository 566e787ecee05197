// Ctrl-C (SIGINT) ends the program with 255 and removes the new file of the
// conversion under way, and only that.

#include "platform/posix/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "platform/dos_codes.h"
#include "platform/posix/posix_file_system.h"
#include "platform/system.h"
#include "testing/support/scratch_directory.h"

namespace {

using InterruptDeathTest = ::testing::Test;

PathName Name(const std::string& path) { return PathName(path); }

// Makes the file name with CreateNew, then does what then does, then raises
// SIGINT; the process ends there, with 255 when the interrupt ended it.
template <typename Then>
[[noreturn]] void MakeThenInterrupt(const std::string& name, Then then) {
  SetUpProcess();
  PosixFileSystem file_system;
  FileHandle file = kNoFile;
  if (file_system.CreateNew(Name(name), &file) != kSuccess) _exit(1);
  then(file_system, file);
  raise(SIGINT);
  _exit(2);
}

TEST_F(InterruptDeathTest, RemovesTheNewFileNotYetPutInPlace) {
  ScratchDirectory dir;
  const std::string made = dir / "R.$$$";
  EXPECT_EXIT(MakeThenInterrupt(made,
                                [](FileSystem& file_system, FileHandle file) {
                                  size_t written = 0;
                                  if (file_system.Write(file, "x", 1,
                                                        &written) != kSuccess) {
                                    _exit(3);
                                  }
                                }),
              testing::ExitedWithCode(kInterruptExitCode), "^$");
  EXPECT_FALSE(dir.Exists("R.$$$"));
}

TEST_F(InterruptDeathTest, KeepsTheFileOncePutInPlaceOrRemoved) {
  ScratchDirectory dir;
  const std::string made = dir / "R.$$$", output = dir / "R.LIS";
  // Renamed onto the output name: the output stays.
  EXPECT_EXIT(MakeThenInterrupt(
                  made,
                  [&](FileSystem& file_system, FileHandle file) {
                    if (file_system.Close(file) != kSuccess ||
                        file_system.RenameReplacing(Name(made),
                                                    Name(output)) != kSuccess) {
                      _exit(3);
                    }
                  }),
              testing::ExitedWithCode(kInterruptExitCode), "^$");
  EXPECT_TRUE(dir.Exists("R.LIS"));
  EXPECT_FALSE(dir.Exists("R.$$$"));
  // Removed, and the name made again by someone else: that file stays.
  EXPECT_EXIT(MakeThenInterrupt(made,
                                [&](FileSystem& file_system, FileHandle file) {
                                  if (file_system.Close(file) != kSuccess ||
                                      file_system.Remove(Name(made)) !=
                                          kSuccess) {
                                    _exit(3);
                                  }
                                  dir.Write("R.$$$", "someone else's");
                                }),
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
        if (file_system.CreateNew(Name(dir / "R.$$$"), &file) != kFileExists) {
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
