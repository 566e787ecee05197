// Runs the built markconv where the output name is another name of the file
// being converted, of an older backup or of another file: symbolic links
// (also to the backup name before the backup exists, chains of them, and
// links that lead nowhere) and hard links. The output name is replaced, never
// followed. On the directory for temporary files, on a tmpfs and on ext4 (an
// image on a loop device, which needs root).

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "gtest/gtest.h"
#include "testing/end_to_end/markconv_runner.h"
#include "testing/end_to_end/private_mount.h"
#include "testing/support/scratch_directory.h"

namespace {

const char kText[] = "Dear @AN@\r\n";
const char kConverted[] = "Dear #AN#\r\n";
const char kOldBackup[] = "old backup @UN@\r\n";
const char kRefused[] = "cannot continue, error renaming #5\r\n";

bool Symlink(const ScratchDirectory& dir, const char* target,
             const char* name) {
  return symlink(target, (dir / name).c_str()) == 0;
}

bool HardLink(const ScratchDirectory& dir, const char* existing,
              const char* name) {
  return link((dir / existing).c_str(), (dir / name).c_str()) == 0;
}

bool IsRegularFile(const ScratchDirectory& dir, const char* name) {
  struct stat status;
  return lstat((dir / name).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

enum class Backup { kNone, kOlder };
// Refused before the rename, with the line and nothing touched; or converted,
// and the output name is then a file of its own.
enum class Outcome { kRefused, kReplaced };

struct LinkCase {
  const char* what;
  // Makes the links beside R.TXT (and R.401, with an older backup).
  bool (*set_up)(const ScratchDirectory&);
  Backup backup;
  Outcome outcome;
};

const LinkCase kLinkCases[] = {
    {"a symbolic link to the backup name, which does not exist yet",
     [](const ScratchDirectory& dir) { return Symlink(dir, "R.401", "R.LIS"); },
     Backup::kNone, Outcome::kReplaced},
    {"a chain of symbolic links to the backup name",
     [](const ScratchDirectory& dir) {
       return Symlink(dir, "L1", "R.LIS") && Symlink(dir, "L2", "L1") &&
              Symlink(dir, "R.401", "L2");
     },
     Backup::kNone, Outcome::kReplaced},
    {"a symbolic link to the backup name through a directory link",
     [](const ScratchDirectory& dir) {
       return Symlink(dir, ".", "HERE") && Symlink(dir, "HERE/R.401", "R.LIS");
     },
     Backup::kNone, Outcome::kReplaced},
    {"a symbolic link that leads nowhere, into another folder",
     [](const ScratchDirectory& dir) {
       return mkdir((dir / "elsewhere").c_str(), 0755) == 0 &&
              Symlink(dir, "elsewhere/OUT.LIS", "R.LIS");
     },
     Backup::kNone, Outcome::kReplaced},
    {"a symbolic link to the named file",
     [](const ScratchDirectory& dir) { return Symlink(dir, "R.TXT", "R.LIS"); },
     Backup::kNone, Outcome::kRefused},
    {"a hard link to the named file",
     [](const ScratchDirectory& dir) {
       return HardLink(dir, "R.TXT", "R.LIS");
     },
     Backup::kNone, Outcome::kRefused},
    {"a symbolic link to an older backup",
     [](const ScratchDirectory& dir) { return Symlink(dir, "R.401", "R.LIS"); },
     Backup::kOlder, Outcome::kReplaced},
    {"a chain of symbolic links to an older backup",
     [](const ScratchDirectory& dir) {
       return Symlink(dir, "L1", "R.LIS") && Symlink(dir, "R.401", "L1");
     },
     Backup::kOlder, Outcome::kReplaced},
    {"a hard link to an older backup",
     [](const ScratchDirectory& dir) {
       return HardLink(dir, "R.401", "R.LIS");
     },
     Backup::kOlder, Outcome::kReplaced},
};

// Every case, in a fresh directory under parent; what went wrong, or "".
std::string RunLinkCases(const std::string& parent) {
  std::string problems;
  for (const LinkCase& c : kLinkCases) {
    ScratchDirectory dir(parent);
    dir.Write("R.TXT", kText);
    bool old_backup = c.backup == Backup::kOlder;
    bool refused = c.outcome == Outcome::kRefused;
    if (old_backup) dir.Write("R.401", kOldBackup);
    if (!c.set_up(dir)) {
      problems += std::string("cannot set up ") + c.what + "; ";
      continue;
    }
    RunResult result = RunMarkconv(dir, {"R.TXT"});
    std::string at = std::string(" with ") + c.what + "; ";
    if (result.exit_code != 0) problems += "exit code" + at;
    if (result.output != (refused ? kRefused : "File R.TXT Converted.\r\n")) {
      problems += "console shows '" + result.output + "'" + at;
    }
    if (refused || old_backup) {
      if (dir.Read("R.TXT") != kText) problems += "R.TXT changed" + at;
    } else {
      if (dir.Exists("R.TXT")) problems += "R.TXT not renamed" + at;
      if (dir.Read("R.401") != kText) problems += "R.401 is not R.TXT" + at;
    }
    if (old_backup && dir.Read("R.401") != kOldBackup) {
      problems += "the older backup changed" + at;
    }
    if (!refused &&
        (!IsRegularFile(dir, "R.LIS") || dir.Read("R.LIS") != kConverted)) {
      problems += "R.LIS is no file of its own with the translation" + at;
    }
    if (dir.Exists("R.$$$")) problems += "the new file stays" + at;
    if (dir.Exists("elsewhere/OUT.LIS")) problems += "a link was followed" + at;
  }
  return problems;
}

// A.LIS is another name of B.TXT, made by ln or ln -s: converting A.TXT and
// then B.TXT keeps both originals and gives both their own translation.
std::string RunOutputOfOneIsTheNext(const std::string& parent) {
  std::string problems;
  for (bool symbolic : {false, true}) {
    ScratchDirectory dir(parent);
    dir.Write("A.TXT", "first @UN@\r\n");
    dir.Write("B.TXT", "second @UF@\r\n");
    if (!(symbolic ? Symlink(dir, "B.TXT", "A.LIS")
                   : HardLink(dir, "B.TXT", "A.LIS"))) {
      problems += "cannot link A.LIS; ";
      continue;
    }
    RunResult result = RunMarkconv(dir, {"A.TXT", "B.TXT"});
    std::string at = symbolic ? " (ln -s); " : " (ln); ";
    if (result.output != "File A.TXT Converted.\r\nFile B.TXT Converted.\r\n") {
      problems += "console shows '" + result.output + "'" + at;
    }
    if (dir.Read("A.401") != "first @UN@\r\n") problems += "A.401" + at;
    if (dir.Read("B.401") != "second @UF@\r\n") problems += "B.401" + at;
    if (!IsRegularFile(dir, "A.LIS") || dir.Read("A.LIS") != "first #UN#\r\n") {
      problems += "A.LIS holds '" + dir.Read("A.LIS") + "'" + at;
    }
    if (dir.Read("B.LIS") != "second #UF#\r\n") {
      problems += "B.LIS holds '" + dir.Read("B.LIS") + "'" + at;
    }
  }
  return problems;
}

bool IsTmpfs(const std::string& path) {
  struct statfs status;
  return statfs(path.c_str(), &status) == 0 && status.f_type == TMPFS_MAGIC;
}

TEST(MarkconvLinksTest, TheOutputNameIsReplacedNeverFollowed) {
  const std::string temp = std::filesystem::temp_directory_path();
  EXPECT_EQ(RunLinkCases(temp), "");
  EXPECT_EQ(RunOutputOfOneIsTheNext(temp), "");
}

TEST(MarkconvLinksTest, TheOutputNameIsReplacedNeverFollowedOnTmpfs) {
  if (!IsTmpfs("/dev/shm")) GTEST_SKIP() << "needs a tmpfs on /dev/shm";
  EXPECT_EQ(RunLinkCases("/dev/shm"), "");
  EXPECT_EQ(RunOutputOfOneIsTheNext("/dev/shm"), "");
}

TEST(MarkconvLinksTest, TheOutputNameIsReplacedNeverFollowedOnExt4) {
  ScratchDirectory dir;
  bool skipped = false;
  std::string report = InPrivateMountNamespace(
      [&] {
        ScenarioDisk disk(dir, ScenarioDisk::Kind::kExt4);
        if (!disk.why_not().empty()) return disk.why_not();
        return RunLinkCases(disk.path()) + RunOutputOfOneIsTheNext(disk.path());
      },
      &skipped);
  if (skipped) GTEST_SKIP() << "needs root and mount namespaces";
  if (report.starts_with(kSkip)) {
    GTEST_SKIP() << report.substr(std::string_view(kSkip).size());
  }
  EXPECT_EQ(report, "");
}

TEST(MarkconvLinksTest, ANamedLinkIsRenamedAnOutputLinkReplaced) {
  ScratchDirectory dir;
  ASSERT_EQ(mkdir((dir / "store").c_str(), 0755), 0);
  // The named file is a link: the link is renamed, its target is read.
  dir.Write("store/in.txt", kText);
  ASSERT_TRUE(Symlink(dir, "store/in.txt", "A.TXT"));
  // The output name is a link to an earlier output elsewhere: the link is
  // replaced, and the earlier output keeps its bytes.
  dir.Write("B.TXT", kText);
  dir.Write("store/out.lis", "earlier output");
  ASSERT_TRUE(Symlink(dir, "store/out.lis", "B.LIS"));
  RunResult result = RunMarkconv(dir, {"A.TXT", "B.TXT"});
  EXPECT_EQ(result.output,
            "File A.TXT Converted.\r\nFile B.TXT Converted.\r\n");
  EXPECT_EQ(dir.Read("A.401"), kText);
  EXPECT_EQ(dir.Read("A.LIS"), kConverted);
  EXPECT_EQ(dir.Read("store/in.txt"), kText);
  EXPECT_EQ(dir.Read("B.401"), kText);
  EXPECT_TRUE(IsRegularFile(dir, "B.LIS"));
  EXPECT_EQ(dir.Read("B.LIS"), kConverted);
  EXPECT_EQ(dir.Read("store/out.lis"), "earlier output");
}

}  // namespace
