// Runs the built markconv on real files in a scratch directory.

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "testing/end_to_end/markconv_runner.h"
#include "testing/support/scratch_directory.h"

namespace {

const char kReport[] = "Date @DD@.@DM@.@DY@\r\nTotal @TN@\r\n";
const char kReportConverted[] = "Date #DD#.#DM#.#DY#\r\nTotal #TN#\r\n";

TEST(MarkconvTest, ConvertsTheReportByteForByte) {
  ScratchDirectory dir;
  dir.Write("REPORT.TXT", kReport);
  RunResult result = RunMarkconv(dir, {"REPORT.TXT"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, "File REPORT.TXT Converted.\r\n");
  EXPECT_FALSE(dir.Exists("REPORT.TXT"));
  EXPECT_EQ(dir.Read("REPORT.401"), kReport);
  EXPECT_EQ(dir.Read("REPORT.LIS"), kReportConverted);
}

TEST(MarkconvTest, NoArgumentsPrintNothing) {
  ScratchDirectory dir;
  RunResult result = RunMarkconv(dir, {});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, "");
}

TEST(MarkconvTest, HelpAndVersionAloneTouchNoFile) {
  // Files of those names stay: alone, each word asks; among other names it
  // is a name.
  ScratchDirectory dir;
  dir.Write("--help", "@UN@");
  dir.Write("--version", "@UF@");
  RunResult help = RunMarkconv(dir, {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.output.starts_with("markconv " MARKCONV_VERSION ": "))
      << help.output;
  EXPECT_NE(help.output.find("man markconv\r\n"), std::string::npos)
      << help.output;
  EXPECT_LE(std::count(help.output.begin(), help.output.end(), '\n'), 8);
  RunResult version = RunMarkconv(dir, {"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.output, "markconv " MARKCONV_VERSION "\r\n");
  EXPECT_EQ(dir.Read("--help"), "@UN@");
  EXPECT_EQ(dir.Read("--version"), "@UF@");
  EXPECT_FALSE(dir.Exists("--help.401"));
  RunResult both = RunMarkconv(dir, {"--version", "--help"});
  EXPECT_EQ(both.output,
            "File --version Converted.\r\nFile --help Converted.\r\n");
  EXPECT_EQ(dir.Read("--help.LIS"), "#UN#\r\n");
}

TEST(MarkconvTest, PassesOverItsOwnProgram) {
  // The program among the files it is given, by its name and by another
  // name of the same file: neither is touched.
  ScratchDirectory dir;
  const std::string program = ProgramFor(dir.path());
  ASSERT_FALSE(program.empty());
  ASSERT_EQ(link(program.c_str(), (dir / "SAME.TXT").c_str()), 0);
  dir.Write("R.TXT", kReport);
  const std::string bytes = dir.Read("markconv");
  RunResult result =
      RunMarkconv(dir, {"markconv", "SAME.TXT", "R.TXT", "./markconv"},
                  {.program = program});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, "File R.TXT Converted.\r\n");
  EXPECT_EQ(dir.Read("markconv"), bytes);
  for (const char* name : {"markconv.401", "markconv.LIS", "SAME.401"}) {
    EXPECT_FALSE(dir.Exists(name)) << name;
  }
}

TEST(MarkconvTest, PassesOverMissingFilesAndDirectories) {
  ScratchDirectory dir;
  dir.Write("A.TXT", "@UN@\r\n");
  dir.Write("B.TXT", "@UF@");
  mkdir((dir / "D.TXT").c_str(), 0755);
  RunResult result =
      RunMarkconv(dir, {"A.TXT", "MISSING.TXT", "D.TXT", "B.TXT"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output,
            "File A.TXT Converted.\r\nFile B.TXT Converted.\r\n");
  EXPECT_EQ(dir.Read("A.LIS"), "#UN#\r\n");
  EXPECT_EQ(dir.Read("B.LIS"), "#UF#\r\n");
  EXPECT_FALSE(dir.Exists("D.401"));
  EXPECT_FALSE(dir.Exists("D.LIS"));
  EXPECT_FALSE(dir.Exists("MISSING.LIS"));
}

TEST(MarkconvTest, AnExistingBackupIsNeverReplacedNorConverted) {
  ScratchDirectory dir;
  dir.Write("REPORT.TXT", kReport);
  ASSERT_EQ(RunMarkconv(dir, {"REPORT.TXT"}).exit_code, 0);
  // A second run on a new REPORT.TXT, and a file of the same stem.
  dir.Write("REPORT.TXT", "new @UN@\r\n");
  dir.Write("REPORT.DOC", "doc @UF@\r\n");
  RunResult result = RunMarkconv(dir, {"REPORT.TXT"});
  EXPECT_EQ(result.output, "File REPORT.TXT Converted.\r\n");
  EXPECT_EQ(dir.Read("REPORT.LIS"), "new #UN#\r\n");
  result = RunMarkconv(dir, {"REPORT.DOC"});
  EXPECT_EQ(result.output, "File REPORT.DOC Converted.\r\n");
  EXPECT_EQ(dir.Read("REPORT.LIS"), "doc #UF#\r\n");
  EXPECT_EQ(dir.Read("REPORT.401"), kReport);
  EXPECT_EQ(dir.Read("REPORT.TXT"), "new @UN@\r\n");
  EXPECT_EQ(dir.Read("REPORT.DOC"), "doc @UF@\r\n");
}

TEST(MarkconvTest, NeverEmptiesTheFileItConverts) {
  ScratchDirectory dir;
  dir.Write("X.401", "backup");
  dir.Write("X.LIS", "only copy");
  dir.Write("Y.TXT", "linked");
  ASSERT_EQ(link((dir / "Y.TXT").c_str(), (dir / "Y.LIS").c_str()), 0);
  RunResult result = RunMarkconv(dir, {"X.LIS", "Y.TXT"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output,
            "cannot continue, error renaming #5\r\n"
            "cannot continue, error renaming #5\r\n");
  EXPECT_EQ(dir.Read("X.401"), "backup");
  EXPECT_EQ(dir.Read("X.LIS"), "only copy");
  EXPECT_EQ(dir.Read("Y.TXT"), "linked");
  EXPECT_FALSE(dir.Exists("Y.401"));
}

TEST(MarkconvTest, ConvertsMoreThan255Files) {
  ScratchDirectory dir;
  std::vector<std::string> names;
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    names.push_back("F" + std::to_string(i) + ".TXT");
    dir.Write(names.back(), "@D@" + std::to_string(i));
    expected += "File " + names.back() + " Converted.\r\n";
  }
  RunResult result = RunMarkconv(dir, names);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, expected);
  EXPECT_EQ(dir.Read("F299.LIS"), "#D#299\r\n");
  EXPECT_EQ(dir.Read("F0.401"), "@D@0");
}

TEST(MarkconvTest, AReadOnlyOutputFailsSilently) {
  ScratchDirectory dir;
  dir.Write("REPORT.TXT", kReport);
  dir.Write("REPORT.LIS", "old output");
  chmod((dir / "REPORT.LIS").c_str(), 0444);
  dir.Write("NEXT.TXT", "@T@");
  RunResult result = RunMarkconv(dir, {"REPORT.TXT", "NEXT.TXT"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, "File NEXT.TXT Converted.\r\n");
  EXPECT_EQ(dir.Read("REPORT.401"), kReport);
  EXPECT_EQ(dir.Read("REPORT.LIS"), "old output");
  EXPECT_EQ(dir.Read("NEXT.LIS"), "#T#\r\n");
}

TEST(MarkconvTest, AnEarlierOutputLendsItsPermissionsToTheNewOne) {
  ScratchDirectory dir;
  dir.Write("R.TXT", kReport);
  dir.Write("R.LIS", "earlier output");
  ASSERT_EQ(chmod((dir / "R.LIS").c_str(), 0640), 0);
  const bool root = geteuid() == 0;
  // As root, the text's owner's earlier output.
  if (root) {
    ASSERT_EQ(chown((dir / "R.TXT").c_str(), 1234, 5678), 0);
    ASSERT_EQ(chown((dir / "R.LIS").c_str(), 1234, 8765), 0);
  }
  dir.Write("S.TXT", kReport);
  RunResult result = RunMarkconv(dir, {"R.TXT", "S.TXT"});
  EXPECT_EQ(result.output,
            "File R.TXT Converted.\r\nFile S.TXT Converted.\r\n");
  struct stat r, s;
  ASSERT_EQ(stat((dir / "R.LIS").c_str(), &r), 0);
  ASSERT_EQ(stat((dir / "S.LIS").c_str(), &s), 0);
  EXPECT_EQ(r.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(r.st_uid, 1234u) << "as root, the text's owner and group";
    EXPECT_EQ(r.st_gid, 5678u);
  }
  // Without an earlier output, what creating a file gives.
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(s.st_mode & 07777, 0666u & ~mask);
  EXPECT_EQ(dir.Read("R.LIS"), kReportConverted);
}

TEST(MarkconvTest, InAFolderThatMayNotBeWrittenNothingIsWritten) {
  // The rename is refused for want of permission, so the named file is read
  // in place; its output, though writable, is not written into, as the new
  // file cannot be made. Root may write anywhere: the run is nobody's.
  ScratchDirectory dir;
  ASSERT_EQ(mkdir((dir / "ro").c_str(), 0755), 0);
  dir.Write("ro/R.TXT", kReport);
  dir.Write("ro/R.LIS", "earlier output");
  ASSERT_EQ(chmod((dir / "ro/R.LIS").c_str(), 0666), 0);
  RunOptions options;
  if (geteuid() == 0) {
    // Nobody may not reach the build folder, nor a scratch folder below one
    // of mode 0700: the run gets a copy of the program beside its files.
    options = {.user = 65534, .program = ProgramFor(dir.path())};
    if (options.program.empty() || !UserMayRun(65534, options.program)) {
      GTEST_SKIP() << "user 65534 cannot enter " << dir.path()
                   << ": set TMPDIR to a folder every user may enter";
    }
  }
  ASSERT_EQ(chmod((dir / "ro").c_str(), 0555), 0);
  RunResult result = MarkconvProcess(dir / "ro", {"R.TXT"}, options).Finish();
  chmod((dir / "ro").c_str(), 0755);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(dir.Read("ro/R.TXT"), kReport);
  EXPECT_EQ(dir.Read("ro/R.LIS"), "earlier output");
  EXPECT_FALSE(dir.Exists("ro/R.401"));
  EXPECT_FALSE(dir.Exists("ro/R.$$$"));
}

TEST(MarkconvTest, CtrlCEndsAtOnceWithExitCode255) {
  ScratchDirectory dir;
  std::vector<std::string> names;
  std::string all_lines;
  for (int i = 0; i < 1000; ++i) {
    names.push_back("F" + std::to_string(1000 + i) + ".TXT");
    dir.Write(names.back(), kReport);
    all_lines += "File " + names.back() + " Converted.\r\n";
  }
  // A pipe of one page that nobody reads holds markconv in the write of the
  // first line that no longer fits: wait until the pipe stops filling.
  MarkconvProcess child(dir.path(), names, {.pipe_size = 4096});
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int held = 0, before = -1;
  while (held == 0 || held != before) {
    if (std::chrono::steady_clock::now() > give_up) break;
    before = held;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(ioctl(child.output_fd(), FIONREAD, &held), 0);
  }
  child.Signal(SIGINT);
  RunResult result = child.Finish();
  EXPECT_EQ(result.exit_code, 255);
  // Each line reached the pipe as soon as it ended, whole: the log is the
  // first lines, one per file converted.
  size_t shown = static_cast<size_t>(
      std::count(result.output.begin(), result.output.end(), '\n'));
  ASSERT_GT(shown, 0u);
  ASSERT_LT(shown, names.size());
  EXPECT_EQ(result.output, all_lines.substr(0, result.output.size()));
  EXPECT_TRUE(result.output.ends_with("\r\n"));
  // Every file shown is converted. The next one was being converted or its
  // line written: its bytes are whole under one of its names. Nothing after
  // it was begun.
  for (size_t i = 0; i < names.size(); ++i) {
    std::string stem = names[i].substr(0, 5);
    if (i < shown) {
      EXPECT_EQ(dir.Read(stem + ".401"), kReport) << names[i];
      EXPECT_EQ(dir.Read(stem + ".LIS"), kReportConverted) << names[i];
    } else if (i == shown) {
      EXPECT_EQ(dir.Read(dir.Exists(names[i]) ? names[i] : stem + ".401"),
                kReport)
          << names[i];
    } else {
      EXPECT_EQ(dir.Read(names[i]), kReport) << names[i];
      EXPECT_FALSE(dir.Exists(stem + ".401")) << names[i];
    }
  }
}

}  // namespace
