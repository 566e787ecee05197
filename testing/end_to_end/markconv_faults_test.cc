// Runs the built markconv against real faults: a full disk, a read-only file
// system, a file-size limit, a small stack, Ctrl-C at random moments, and a
// second markconv working on the same files at the same time. A conversion
// that fails leaves the output name as it was. The disk faults need root and
// mount namespaces; where the machine does not allow them, they are skipped.

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "testing/end_to_end/markconv_runner.h"
#include "testing/end_to_end/private_mount.h"
#include "testing/support/conversion_model.h"
#include "testing/support/scratch_directory.h"

namespace {

std::string Rows(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "row " + std::to_string(i) + " @RN@ @D@ text\r\n";
  }
  return text;
}

TEST(MarkconvFaultsTest, AFullDiskAtManyPointsLosesNothing) {
  const std::string text = Rows(1500);  // about 40 KiB
  const std::string complete = ConvertTextByModel(text);
  const std::string earlier = "earlier output\r\n";
  ScratchDirectory dir;
  bool skipped = false;
  std::string report = InPrivateMountNamespace(
      [&] {
        std::string problems;
        const std::string disk = dir / "disk";
        int full = 0;
        for (int kib = 44; kib <= 100; kib += 4) {
          // Every other size with an earlier output, which stays whole.
          for (bool with_earlier : {false, true}) {
            std::string size = "size=" + std::to_string(kib) + "k";
            if (!MountDisk(dir, size.c_str())) {
              return std::string("cannot mount a tmpfs");
            }
            dir.Write("disk/IN.TXT", text);
            if (with_earlier) dir.Write("disk/IN.LIS", earlier);
            RunResult result = MarkconvProcess(disk, {"IN.TXT"}).Finish();
            std::string kept = dir.Read("disk/IN.401");
            std::string output = dir.Read("disk/IN.LIS");
            std::string at =
                " at " + size +
                (with_earlier ? " with an earlier output; " : "; ");
            if (kept != text) problems += "backup changed" + at;
            bool whole = output == complete;
            if (!whole) ++full;
            if (!whole && output != (with_earlier ? earlier : "")) {
              problems += "output is '" + output.substr(0, 40) + "...'" + at;
            }
            if (!whole && !with_earlier && dir.Exists("disk/IN.LIS")) {
              problems += "an output was left" + at;
            }
            if (result.output != (whole ? "File IN.TXT Converted.\r\n" : "")) {
              problems += "console shows '" + result.output + "'" + at;
            }
            if (result.exit_code != 0) problems += "exit code" + at;
            if (dir.Exists("disk/IN.$$$"))
              problems += "the new file stays" + at;
            umount(disk.c_str());
          }
        }
        if (full == 0) problems += "the disk never filled; ";
        return problems;
      },
      &skipped);
  if (skipped) GTEST_SKIP() << "needs root and mount namespaces";
  EXPECT_EQ(report, "");
}

TEST(MarkconvFaultsTest, AReadOnlyFileSystemShowsCode150) {
  ScratchDirectory dir;
  bool skipped = false;
  std::string report = InPrivateMountNamespace(
      [&] {
        const std::string disk = dir / "disk";
        if (!MountDisk(dir, "size=64k")) {
          return std::string("cannot mount a tmpfs");
        }
        dir.Write("disk/A.TXT", "@UN@\r\n");
        if (mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY,
                  nullptr) != 0) {
          return std::string("cannot remount read-only");
        }
        RunResult result = MarkconvProcess(disk, {"A.TXT"}).Finish();
        std::string problems;
        if (result.output != "cannot continue, error renaming #150\r\n") {
          problems += "console shows '" + result.output + "'; ";
        }
        if (result.exit_code != 0) problems += "exit code; ";
        if (dir.Read("disk/A.TXT") != "@UN@\r\n") {
          problems += "A.TXT changed; ";
        }
        if (dir.Exists("disk/A.401") || dir.Exists("disk/A.LIS")) {
          problems += "a file was made; ";
        }
        umount(disk.c_str());
        return problems;
      },
      &skipped);
  if (skipped) GTEST_SKIP() << "needs root and mount namespaces";
  EXPECT_EQ(report, "");
}

// A file-size limit is a full disk: the file that reaches it fails silently,
// and the next file is converted, as long as its output fits. The output
// name keeps what it had: nothing, or an earlier output.
TEST(MarkconvFaultsTest, AFileSizeLimitAtManyOffsetsLeavesTheOutputName) {
  const std::string text = Rows(25000);  // about 650 KiB, three read blocks
  const std::string complete = ConvertTextByModel(text);
  std::mt19937 random(150);
  std::vector<rlim_t> limits = {0,
                                1,
                                1000,
                                4095,
                                4096,
                                65536,
                                200001,
                                262143,
                                262144,
                                262145,
                                complete.size() - 1};
  for (int i = 0; i < 30; ++i) limits.push_back(random() % complete.size());
  ScratchDirectory dir;
  bool with_earlier = false;
  for (rlim_t limit : limits) {
    with_earlier = !with_earlier;
    dir.Write("BIG.TXT", text);
    if (with_earlier) dir.Write("BIG.LIS", "earlier");
    dir.Write("NEXT.TXT", "@UN@");
    RunResult result =
        RunMarkconv(dir, {"BIG.TXT", "NEXT.TXT"}, {.file_size_limit = limit});
    bool next_fits = limit >= 6;  // "#UN#\r\n"
    EXPECT_EQ(result.exit_code, 0) << limit;
    EXPECT_EQ(result.signal, 0) << limit;
    EXPECT_EQ(result.output, next_fits ? "File NEXT.TXT Converted.\r\n" : "")
        << limit;
    EXPECT_EQ(dir.Read("BIG.401"), text) << limit;
    EXPECT_EQ(dir.Exists("BIG.LIS"), with_earlier) << limit;
    EXPECT_EQ(dir.Read("BIG.LIS"), with_earlier ? "earlier" : "") << limit;
    EXPECT_FALSE(dir.Exists("BIG.$$$")) << limit;
    EXPECT_EQ(dir.Read("NEXT.401"), "@UN@") << limit;
    EXPECT_EQ(dir.Exists("NEXT.LIS"), next_fits) << limit;
    if (next_fits) {
      EXPECT_EQ(dir.Read("NEXT.LIS"), "#UN#\r\n") << limit;
    }
    EXPECT_FALSE(dir.Exists("NEXT.$$$")) << limit;
    for (const char* name : {"BIG.401", "BIG.LIS", "NEXT.401", "NEXT.LIS"}) {
      unlink((dir / name).c_str());
    }
  }
}

TEST(MarkconvFaultsTest, ASmallStackIsEnough) {
  // The blocks of a conversion, a third of a MiB, are not on the stack.
  if (kMarkconvEmulated) {
    GTEST_SKIP() << "the emulator needs a larger stack of its own";
  }
  ScratchDirectory dir;
  const std::string text = Rows(50000);
  dir.Write("IN.TXT", text);
  RunResult result = RunMarkconv(dir, {"IN.TXT"}, {.stack_limit = 320 << 10});
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.output, "File IN.TXT Converted.\r\n");
  EXPECT_EQ(dir.Read("IN.LIS"), ConvertTextByModel(text));
}

// Sends the signal at random moments of a conversion of about 40 MiB, over
// rounds runs: the original stays whole under its name or its backup name,
// the output is whole or not there, no new file stays, and the run ends as
// that signal ends it (Ctrl-C with 255, any other by that same signal).
void SignalAtRandomMoments(int signal_number, int rounds) {
  const std::string text = Rows(1500000);
  ScratchDirectory dir;
  dir.Write("IN.TXT", text);
  // How long a whole run takes here, to spread the signals over it.
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunMarkconv(dir, {"IN.TXT"}).exit_code, 0);
  auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - start)
                   .count();
  const std::string complete = dir.Read("IN.LIS");
  std::mt19937 random(static_cast<unsigned>(255 + signal_number));
  int ended = 0;
  for (int round = 0; round < rounds; ++round) {
    const std::string at = std::string(strsignal(signal_number)) + ", round " +
                           std::to_string(round);
    if (dir.Exists("IN.401"))
      rename((dir / "IN.401").c_str(), (dir / "IN.TXT").c_str());
    unlink((dir / "IN.LIS").c_str());
    MarkconvProcess process(dir.path(), {"IN.TXT"});
    std::this_thread::sleep_for(
        std::chrono::microseconds(random() % static_cast<uint64_t>(whole + 1)));
    process.Signal(signal_number);
    RunResult result = process.Finish();
    bool under_name = dir.Exists("IN.TXT"), under_backup = dir.Exists("IN.401");
    ASSERT_NE(under_name, under_backup) << at;
    EXPECT_EQ(dir.Read(under_name ? "IN.TXT" : "IN.401"), text) << at;
    // The output is there whole or not at all, and no new file stays.
    if (dir.Exists("IN.LIS")) {
      EXPECT_EQ(dir.Read("IN.LIS"), complete) << at;
    }
    EXPECT_FALSE(dir.Exists("IN.$$$")) << at;
    bool by_the_signal = signal_number == SIGINT
                             ? result.exit_code == 255
                             : result.signal == signal_number;
    if (by_the_signal) {
      ++ended;
      // Nothing is shown, unless the signal came after the last line, as
      // the program was ending.
      if (!result.output.empty()) {
        EXPECT_EQ(result.output, "File IN.TXT Converted.\r\n") << at;
        EXPECT_TRUE(under_backup) << at;
      }
    } else if (result.signal == signal_number) {
      // Ctrl-C while the program was still being loaded: nothing began.
      EXPECT_TRUE(under_name && !dir.Exists("IN.LIS")) << at;
    } else {
      EXPECT_EQ(result.exit_code, 0) << at;
      EXPECT_EQ(result.output, "File IN.TXT Converted.\r\n") << at;
    }
  }
  EXPECT_GT(ended, 0) << "no run was caught by " << strsignal(signal_number);
}

// Each round takes about half a whole run, several times as long under an
// emulator; fewer rounds there keep the suite's time in bounds.
TEST(MarkconvFaultsTest, CtrlCAtRandomMomentsKeepsTheOriginalWhole) {
  SignalAtRandomMoments(SIGINT, kMarkconvEmulated ? 8 : 20);
}

// timeout(1) and a service stop (SIGTERM), a closed terminal (SIGHUP),
// Ctrl-\ (SIGQUIT).
TEST(MarkconvFaultsTest, OtherEndingSignalsLeaveNoNewFile) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT}) {
    SignalAtRandomMoments(signal_number, kMarkconvEmulated ? 4 : 12);
  }
}

TEST(MarkconvFaultsTest, CtrlCWhileALargeFileIsWrittenBehindRemovesTheNewFile) {
  // A large file is written on a thread of its own while it is translated;
  // the interrupt comes once the new file holds a few blocks.
  const std::string text = Rows(1500000);  // about 40 MiB
  ScratchDirectory dir;
  dir.Write("IN.TXT", text);
  const std::string new_file = dir / "IN.$$$";
  bool caught = false;
  for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
    if (dir.Exists("IN.401"))
      rename((dir / "IN.401").c_str(), (dir / "IN.TXT").c_str());
    unlink((dir / "IN.LIS").c_str());
    MarkconvProcess process(dir.path(), {"IN.TXT"});
    struct stat status;
    auto start = std::chrono::steady_clock::now();
    while (!(stat(new_file.c_str(), &status) == 0 &&
             status.st_size >= (4 << 20)) &&
           !dir.Exists("IN.LIS") &&
           std::chrono::steady_clock::now() - start <
               std::chrono::seconds(20)) {
    }
    process.Signal(SIGINT);
    RunResult result = process.Finish();
    if (result.exit_code != 255) continue;  // done before the interrupt
    caught = true;
    EXPECT_EQ(result.output, "");
    EXPECT_FALSE(dir.Exists("IN.$$$")) << "the new file stays";
    EXPECT_FALSE(dir.Exists("IN.LIS"));
    EXPECT_EQ(dir.Read("IN.401"), text);
  }
  EXPECT_TRUE(caught) << "no run was caught while writing";
}

TEST(MarkconvFaultsTest, TwoRunsOnTheSameFilesLoseNoByte) {
  ScratchDirectory dir;
  std::vector<std::string> names;
  names.reserve(40);
  for (int i = 0; i < 40; ++i) {
    names.push_back("F" + std::to_string(i) + ".TXT");
  }
  for (int round = 0; round < 5; ++round) {
    for (size_t i = 0; i < names.size(); ++i) {
      std::string stem = names[i].substr(0, names[i].size() - 4);
      unlink((dir / (stem + ".401")).c_str());
      unlink((dir / (stem + ".LIS")).c_str());
      dir.Write(names[i], Rows(static_cast<int>(100 + 50 * i)));
    }
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    MarkconvProcess first(dir.path(), names), second(dir.path(), reversed);
    RunResult one = first.Finish(), two = second.Finish();
    EXPECT_EQ(one.exit_code, 0);
    EXPECT_EQ(two.exit_code, 0);
    for (size_t i = 0; i < names.size(); ++i) {
      std::string stem = names[i].substr(0, names[i].size() - 4);
      bool under_name = dir.Exists(names[i]);
      bool under_backup = dir.Exists(stem + ".401");
      ASSERT_NE(under_name, under_backup) << names[i];
      EXPECT_EQ(dir.Read(under_name ? names[i] : stem + ".401"),
                Rows(static_cast<int>(100 + 50 * i)))
          << names[i] << " round " << round;
    }
  }
}

}  // namespace
