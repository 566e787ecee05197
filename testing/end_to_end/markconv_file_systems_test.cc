// Runs the built markconv on an exFAT file system through FUSE (exfat-fuse,
// exfatprogs), which folds case, numbers each spelling of a name on its own,
// and has neither hard links nor a rename that refuses to replace. It is
// mounted from a loop device in a mount namespace of the test's own; where
// the machine does not allow that (no root, no loop device, no FUSE), the test
// is skipped.

#include <fcntl.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "testing/end_to_end/markconv_runner.h"
#include "testing/end_to_end/private_mount.h"
#include "testing/support/scratch_directory.h"

namespace {

const char kText[] = "Dear @AN@\r\n";
const char kConverted[] = "Dear #AN#\r\n";
const char kOldBackup[] = "old backup @UN@\r\n";
// A scenario's report that tells why it could not run.
const char kSkip[] = "skip: ";

// Runs command through the shell; what it printed, and whether it succeeded.
bool Shell(const std::string& command, std::string* printed = nullptr) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return false;
  std::string all;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) all.append(buffer, n);
  if (printed != nullptr) {
    while (!all.empty() && all.back() == '\n') all.pop_back();
    *printed = all;
  }
  return pclose(pipe) == 0;
}

void Write(const std::string& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

// "" where the file system lacks what this test is about, or why not.
std::string CheckTheFileSystem(const std::string& disk) {
  std::string a = disk + "/premise", b = disk + "/PREMISE.2";
  Write(a, "x");
  std::string missing;
  if (link(a.c_str(), b.c_str()) == 0) missing += "it has hard links; ";
  if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) ==
          0 ||
      errno != EINVAL) {
    missing += "it has RENAME_NOREPLACE; ";
  }
  if (!Exists(disk + "/PREMISE")) missing += "it does not fold case; ";
  unlink(a.c_str());
  unlink(b.c_str());
  return missing;
}

struct Case {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // name, contents
  std::string argument;
  std::string output;  // what the console shows
  std::vector<std::pair<std::string, std::string>> after;  // name, contents
  std::vector<std::string> gone;
};

std::vector<Case> Cases() {
  return {
      {"no backup yet: one is made",
       {{"R.TXT", kText}},
       "R.TXT",
       "File R.TXT Converted.\r\n",
       {{"R.401", kText}, {"R.LIS", kConverted}},
       {"R.TXT"}},
      {"an older backup stays",
       {{"R.TXT", kText}, {"R.401", kOldBackup}},
       "R.TXT",
       "File R.TXT Converted.\r\n",
       {{"R.TXT", kText}, {"R.401", kOldBackup}, {"R.LIS", kConverted}},
       {}},
      {"an older backup spelled otherwise stays",
       {{"R.TXT", kText}, {"r.401", kOldBackup}},
       "R.TXT",
       "File R.TXT Converted.\r\n",
       {{"R.TXT", kText}, {"r.401", kOldBackup}, {"R.LIS", kConverted}},
       {}},
      {"x.LIS is the named x.lis, read in place for the older backup",
       {{"x.lis", kText}, {"x.401", kOldBackup}},
       "x.lis",
       "",
       {{"x.lis", kText}, {"x.401", kOldBackup}},
       {}},
      {"y.lis is renamed first, so y.LIS is a file of its own",
       {{"y.lis", kText}},
       "y.lis",
       "File y.lis Converted.\r\n",
       {{"y.401", kText}, {"y.LIS", kConverted}},
       {}},
  };
}

std::string Path(const std::string& directory, const std::string& name) {
  return directory + "/" + name;
}

// Sets the case up in a fresh directory called place, runs it; what went
// wrong, or "".
std::string RunCase(const Case& c, const std::string& place) {
  mkdir(place.c_str(), 0755);
  for (const auto& [name, contents] : c.files)
    Write(Path(place, name), contents);
  RunResult result = MarkconvProcess(place, {c.argument}).Finish();
  std::ostringstream problems;
  const std::string at = std::string(" where ") + c.what + "; ";
  if (result.exit_code != 0) problems << "exit code" << at;
  if (result.output != c.output) {
    problems << "console shows '" << result.output << "'" << at;
  }
  for (const auto& [name, contents] : c.after) {
    std::string found = Read(Path(place, name));
    if (found != contents) problems << name << " holds '" << found << "'" << at;
  }
  for (const std::string& name : c.gone) {
    if (Exists(Path(place, name))) problems << name << " stays" << at;
  }
  return problems.str();
}

TEST(MarkconvFileSystemsTest, OnExfatThroughFuseABackupIsMadeAndNothingLost) {
  ScratchDirectory dir;
  bool skipped = false;
  std::string report = InPrivateMountNamespace(
      [&] {
        const std::string image = dir / "exfat.img", disk = dir / "disk";
        Write(image, "");
        if (truncate(image.c_str(), 16 << 20) != 0 ||
            !Shell("mkfs.exfat " + image)) {
          return std::string(kSkip) + "cannot make an exFAT image (exfatprogs)";
        }
        std::string loop;
        if (!Shell("losetup --find --show " + image, &loop) || loop.empty()) {
          return std::string(kSkip) + "no loop device";
        }
        mkdir(disk.c_str(), 0755);
        if (!Shell("mount.exfat-fuse " + loop + " " + disk)) {
          Shell("losetup -d " + loop);
          return std::string(kSkip) + "cannot mount exFAT through FUSE";
        }
        std::string problems = CheckTheFileSystem(disk);
        if (!problems.empty()) {
          problems =
              kSkip + ("exfat-fuse here is not as expected: " + problems);
        } else {
          int number = 0;
          for (const Case& c : Cases()) {
            problems += RunCase(c, Path(disk, std::to_string(number++)));
          }
        }
        umount(disk.c_str());
        Shell("losetup -d " + loop);
        return problems;
      },
      &skipped);
  if (skipped) GTEST_SKIP() << "needs root and mount namespaces";
  if (report.starts_with(kSkip)) {
    GTEST_SKIP() << report.substr(std::string_view(kSkip).size());
  }
  EXPECT_EQ(report, "");
}

}  // namespace
