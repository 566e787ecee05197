// Ctrl-C (SIGINT) ends the program with 255, SIGTERM, SIGHUP and SIGQUIT by
// that signal, and each removes the new file of the conversion under way, and
// only that.

#include "platform/posix/interrupt.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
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

// SIGQUIT's default action dumps core: none is wanted here.
void NoCore() {
  struct rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
}

// In a process set up as the program's: makes the file made with CreateNew,
// does what then does with it (false when that failed), then raises the
// signal. The process ends there, with 255 when Ctrl-C ended it.
template <typename Then>
[[noreturn]] void MakeThenInterrupt(const std::string& made, Then then,
                                    int signal_number = SIGINT) {
  NoCore();
  SetUpProcess();
  PosixFileSystem file_system;
  FileHandle file = kNoFile;
  if (file_system.CreateNew(Name(made), {}, &file) != kSuccess) _exit(1);
  if (!then(file_system, file)) _exit(2);
  raise(signal_number);
  _exit(3);
}

// How a run ended by the signal ends: Ctrl-C with 255, any other by that
// same signal.
std::function<bool(int)> EndedBy(int signal_number) {
  if (signal_number == SIGINT) {
    return testing::ExitedWithCode(kInterruptExitCode);
  }
  return testing::KilledBySignal(signal_number);
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the process prints: nothing, but for the line that qemu-user, in a
// cross build, prints of a signal that dumps core.
constexpr char kPrintsNothing[] = "^(qemu: uncaught target signal [0-9]+ .*)?$";

TEST_F(InterruptDeathTest, RemovesTheNewFileNotYetPutInPlace) {
  for (int signal_number : kEndingSignals) {
    ScratchDirectory dir;
    const std::string made = dir / "R.$$$";
    auto write_a_byte = [](FileSystem& file_system, FileHandle file) {
      size_t written = 0;
      return file_system.Write(file, "x", 1, &written) == kSuccess;
    };
    EXPECT_EXIT(MakeThenInterrupt(made, write_a_byte, signal_number),
                EndedBy(signal_number), kPrintsNothing)
        << strsignal(signal_number);
    EXPECT_FALSE(dir.Exists("R.$$$")) << strsignal(signal_number);
  }
}

TEST_F(InterruptDeathTest, ASignalIgnoredByTheCallerStaysIgnored) {
  // nohup markconv ...: a closed terminal does not end the run; nor does
  // Ctrl-C that of a job a shell started in the background (trap '' INT).
  for (int signal_number : kEndingSignals) {
    ScratchDirectory dir;
    const std::string made = dir / "R.$$$";
    auto nothing = [](FileSystem&, FileHandle) { return true; };
    EXPECT_EXIT(
        {
          signal(signal_number, SIG_IGN);
          MakeThenInterrupt(made, nothing, signal_number);
        },
        testing::ExitedWithCode(3), "^$")
        << strsignal(signal_number);
    EXPECT_TRUE(dir.Exists("R.$$$")) << strsignal(signal_number);
  }
}

TEST_F(InterruptDeathTest, KeepsTheFileOncePutInPlaceOrRemoved) {
  ScratchDirectory dir;
  const std::string made = dir / "R.$$$", output = dir / "R.LIS";
  // Put in place, and the new file's name made again by someone else: that
  // file stays.
  auto put_in_place = [&](FileSystem& file_system, FileHandle file) {
    if (file_system.Close(file) != kSuccess ||
        file_system.RenameReplacing(Name(made), Name(output)) != kSuccess) {
      return false;
    }
    dir.Write("R.$$$", "someone else's");
    return true;
  };
  EXPECT_EXIT(MakeThenInterrupt(made, put_in_place),
              testing::ExitedWithCode(kInterruptExitCode), "^$");
  EXPECT_TRUE(dir.Exists("R.LIS"));
  EXPECT_EQ(dir.Read("R.$$$"), "someone else's");
  std::filesystem::remove(dir / "R.$$$");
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

TEST_F(InterruptDeathTest, RemovesTheNewFileFromTheFolderItWasMadeIn) {
  // The folder is renamed after the new file is made in it, and someone
  // makes a file of that name where the folder was: the interrupt removes
  // the new file from the folder it was made in, and nothing else.
  ScratchDirectory dir;
  ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
  EXPECT_EXIT(
      {
        NoCore();
        SetUpProcess();
        PosixFileSystem file_system;
        FolderHandle folder = kCurrentFolder;
        int last_part = 0;
        const PathName named = Name(dir / "sub/R.TXT");
        if (file_system.OpenFolder(named, &folder, &last_part) != kSuccess ||
            folder == kCurrentFolder) {
          _exit(1);
        }
        FileHandle file = kNoFile;
        if (file_system.CreateNew({folder, PathName("R.$$$")}, {}, &file) !=
            kSuccess) {
          _exit(2);
        }
        std::filesystem::rename(dir / "sub", dir / "moved");
        std::filesystem::create_directory(dir / "sub");
        dir.Write("sub/R.$$$", "someone else's");
        raise(SIGTERM);
        _exit(3);
      },
      testing::KilledBySignal(SIGTERM), kPrintsNothing);
  EXPECT_FALSE(dir.Exists("moved/R.$$$"));
  EXPECT_EQ(dir.Read("sub/R.$$$"), "someone else's");
}

TEST_F(InterruptDeathTest, NeverRemovesAFileItDidNotMake) {
  ScratchDirectory dir;
  dir.Write("R.$$$", "a file of the user's");
  EXPECT_EXIT(
      {
        SetUpProcess();
        PosixFileSystem file_system;
        FileHandle file = kNoFile;
        if (file_system.CreateNew(Name(dir / "R.$$$"), {}, &file) !=
            kFileExists) {
          _exit(1);
        }
        raise(SIGINT);
        _exit(2);
      },
      testing::ExitedWithCode(kInterruptExitCode), "^$");
  EXPECT_EQ(dir.Read("R.$$$"), "a file of the user's");
}

TEST_F(InterruptDeathTest, AHeldInterruptEndsTheProgramOnceLetGo) {
  for (int signal_number : kEndingSignals) {
    ScratchDirectory dir;
    EXPECT_EXIT(
        {
          NoCore();
          SetUpProcess();
          {
            InterruptsHeld held;
            raise(signal_number);
            dir.Write("REACHED", "");
          }
          _exit(2);
        },
        EndedBy(signal_number), kPrintsNothing)
        << strsignal(signal_number);
    EXPECT_TRUE(dir.Exists("REACHED")) << strsignal(signal_number);
  }
}

}  // namespace
