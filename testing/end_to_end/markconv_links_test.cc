// Runs the built markconv where the output name is another name of the file
// being converted or of an older backup: symbolic links (also to the backup
// name before the backup exists, and chains of them) and hard links. On the
// directory for temporary files and on a tmpfs.

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "gtest/gtest.h"
#include "testing/end_to_end/markconv_runner.h"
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

enum class Backup { kNone, kOlder };
// Refused before the rename, with the line and nothing touched; or renamed,
// and then the conversion fails silently.
enum class Outcome { kRefused, kRenamedThenFails };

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
     Backup::kNone, Outcome::kRenamedThenFails},
    {"a chain of symbolic links to the backup name",
     [](const ScratchDirectory& dir) {
       return Symlink(dir, "L1", "R.LIS") && Symlink(dir, "L2", "L1") &&
              Symlink(dir, "R.401", "L2");
     },
     Backup::kNone, Outcome::kRenamedThenFails},
    {"a symbolic link to the backup name through a directory link",
     [](const ScratchDirectory& dir) {
       return Symlink(dir, ".", "HERE") && Symlink(dir, "HERE/R.401", "R.LIS");
     },
     Backup::kNone, Outcome::kRenamedThenFails},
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
     Backup::kOlder, Outcome::kRefused},
    {"a chain of symbolic links to an older backup",
     [](const ScratchDirectory& dir) {
       return Symlink(dir, "L1", "R.LIS") && Symlink(dir, "R.401", "L1");
     },
     Backup::kOlder, Outcome::kRefused},
    {"a hard link to an older backup",
     [](const ScratchDirectory& dir) {
       return HardLink(dir, "R.401", "R.LIS");
     },
     Backup::kOlder, Outcome::kRefused},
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
    if (result.output != (refused ? kRefused : "")) {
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
  }
  return problems;
}

bool IsTmpfs(const std::string& path) {
  struct statfs status;
  return statfs(path.c_str(), &status) == 0 && status.f_type == TMPFS_MAGIC;
}

TEST(MarkconvLinksTest, TheOutputNeverLeadsIntoTheFileReadNorAnOlderBackup) {
  EXPECT_EQ(RunLinkCases(std::filesystem::temp_directory_path()), "");
}

TEST(MarkconvLinksTest, TheOutputNeverLeadsIntoTheFileReadOnTmpfs) {
  if (!IsTmpfs("/dev/shm")) GTEST_SKIP() << "needs a tmpfs on /dev/shm";
  EXPECT_EQ(RunLinkCases("/dev/shm"), "");
}

TEST(MarkconvLinksTest, SymbolicLinksToOtherFilesKeepWorking) {
  ScratchDirectory dir;
  ASSERT_EQ(mkdir((dir / "store").c_str(), 0755), 0);
  // The named file is a link: the link is renamed, its target is read.
  dir.Write("store/in.txt", kText);
  ASSERT_TRUE(Symlink(dir, "store/in.txt", "A.TXT"));
  // The output name is a link to an earlier output elsewhere: it is written
  // through the link.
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
  EXPECT_EQ(dir.Read("store/out.lis"), kConverted);
}

}  // namespace
