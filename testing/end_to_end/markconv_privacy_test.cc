// Runs the built markconv as users who share a machine would: the new LIS is
// never more open than the LIS it becomes, from the moment it is made (read
// from the system calls, through strace, where it is installed), never more
// readable than the named file, and keeps what the earlier LIS carried: its
// ACL, its extended attributes and its no-dump mark, on ext4 (an image on a
// loop device, which needs root).

#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "testing/end_to_end/markconv_runner.h"
#include "testing/end_to_end/private_mount.h"
#include "testing/support/scratch_directory.h"

namespace {

const char kText[] = "Dear @AN@\r\n";
const char kConverted[] = "Dear #AN#\r\n";

int ModeOf(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0
             ? static_cast<int>(status.st_mode & 07777)
             : -1;
}

std::string Octal(int mode) {
  char digits[8];
  snprintf(digits, sizeof digits, "%04o", static_cast<unsigned>(mode));
  return digits;
}

// The octal number that ends a call's arguments in strace's line ("...,
// 0640)   = 4"; no name here holds a parenthesis), or -1.
int LastOctal(const std::string& line) {
  size_t end = line.find(')');
  size_t start = line.rfind(", 0", end);
  if (end == std::string::npos || start == std::string::npos) return -1;
  return std::stoi(line.substr(start + 2, end - start - 2), nullptr, 8);
}

// The bits the new file was asked for at its creation and every fchmod's
// bits before the rename onto the LIS, as strace shows them; false where
// the trace holds no creation.
bool BitsBeforeTheRename(const std::string& trace, std::vector<int>* bits) {
  std::ifstream in(trace);
  std::string line;
  bool created = false;
  while (std::getline(in, line)) {
    if (line.starts_with("rename(") || line.starts_with("renameat(")) break;
    if ((line.starts_with("openat(") &&
         line.find("O_CREAT|O_EXCL") != std::string::npos) ||
        (created && line.starts_with("fchmod("))) {
      created = true;
      bits->push_back(LastOctal(line));
    }
  }
  return created;
}

TEST(MarkconvPrivacyTest, TheNewFileIsNeverMoreOpenThanItsLis) {
  if (access("/usr/bin/strace", X_OK) != 0) {
    GTEST_SKIP() << "needs strace, to read the new file's bits at its making";
  }
  if (kMarkconvEmulated) {
    GTEST_SKIP() << "strace would trace the emulator";
  }
  struct Case {
    const char* what;
    int named;
    int earlier;  // -1: none
    int lis;
  } cases[] = {
      {"a private named file, no earlier LIS", 0600, -1, 0600},
      {"named file and earlier LIS both private", 0600, 0600, 0600},
      {"a private named file, an earlier LIS readable by all", 0600, 0644,
       0600},
      {"a named file readable by its group, no earlier LIS", 0640, -1, 0640},
      {"a named file readable by all, no earlier LIS", 0666, -1, 0644},
      {"an earlier LIS of the group, a named file readable by all", 0644, 0660,
       0660},
  };
  mode_t old_mask = umask(022);
  for (const Case& c : cases) {
    ScratchDirectory dir;
    dir.Write("A.TXT", kText);
    chmod((dir / "A.TXT").c_str(), static_cast<mode_t>(c.named));
    if (c.earlier >= 0) {
      dir.Write("A.LIS", "earlier");
      chmod((dir / "A.LIS").c_str(), static_cast<mode_t>(c.earlier));
    }
    const std::string trace = dir / "trace";
    std::string shown;
    // LeakSanitizer, in a sanitized build, cannot work under strace.
    ASSERT_TRUE(Shell("cd '" + dir.path() +
                          "' && ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}"
                          "detect_leaks=0\" strace -o '" +
                          trace + "' -e trace=openat,fchmod,rename,renameat '" +
                          std::end(kMarkconvCommand)[-1] + "' A.TXT",
                      &shown))
        << c.what;
    EXPECT_EQ(shown, "File A.TXT Converted.\r") << c.what;
    EXPECT_EQ(dir.Read("A.LIS"), kConverted) << c.what;
    EXPECT_EQ(Octal(ModeOf(dir / "A.LIS")), Octal(c.lis)) << c.what;
    std::vector<int> bits;
    ASSERT_TRUE(BitsBeforeTheRename(trace, &bits)) << c.what;
    // The umask applies to the creation only.
    bits[0] &= ~022;
    for (int mode : bits) {
      EXPECT_EQ(mode & ~c.lis, 0)
          << c.what << ": the new file had " << Octal(mode) << ", the LIS "
          << Octal(c.lis);
    }
  }
  umask(old_mask);
}

// Whether user 65534 can open the file for reading, as the kernel answers.
bool NobodyReads(const std::string& path) {
  pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    int fd = open(path.c_str(), O_RDONLY);
    _exit(fd >= 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Attribute(const std::string& path, const char* name) {
  char value[256];
  ssize_t length = lgetxattr(path.c_str(), name, value, sizeof value);
  return length < 0 ? "(none)"
                    : std::string(value, static_cast<size_t>(length));
}

TEST(MarkconvPrivacyTest, OnExt4TheLisKeepsItsAclAttributesAndMarks) {
  OnDisk(ScenarioDisk::Kind::kExt4, [](const std::string& at,
                                       const ScratchDirectory&) {
    std::string problems;
    // An earlier LIS that keeps nobody out, with a note and no-dump.
    std::ofstream(at + "/N.TXT") << kText;
    std::ofstream(at + "/N.LIS") << "earlier";
    chmod((at + "/N.TXT").c_str(), 0644);
    chmod((at + "/N.LIS").c_str(), 0644);
    if (!Shell("setfacl -m u:nobody:--- " + at + "/N.LIS") ||
        setxattr((at + "/N.LIS").c_str(), "user.note", "kept", 4, 0) != 0 ||
        !Shell("chattr +d " + at + "/N.LIS")) {
      return std::string(kSkip) +
             "cannot set an ACL (acl), a user "
             "attribute or chattr +d on ext4";
    }
    std::string acl, acl_after, flags;
    Shell("getfacl -c " + at + "/N.LIS", &acl);
    if (NobodyReads(at + "/N.LIS")) problems += "nobody reads N.LIS; ";
    // A private named file, an earlier LIS that lets nobody read.
    std::ofstream(at + "/P.TXT") << kText;
    std::ofstream(at + "/P.LIS") << "earlier";
    chmod((at + "/P.TXT").c_str(), 0600);
    Shell("setfacl -m u:nobody:r--,o::r-- " + at + "/P.LIS");

    RunResult result = MarkconvProcess(at, {"N.TXT", "P.TXT"}).Finish();
    if (result.output != "File N.TXT Converted.\r\nFile P.TXT Converted.\r\n") {
      problems += "console shows '" + result.output + "'; ";
    }
    std::ifstream in(at + "/N.LIS");
    if (std::string(std::istreambuf_iterator<char>(in), {}) != kConverted) {
      problems += "N.LIS is not the translation; ";
    }
    Shell("getfacl -c " + at + "/N.LIS", &acl_after);
    if (acl_after != acl) {
      problems += "the ACL went from '" + acl + "' to '" + acl_after + "'; ";
    }
    if (NobodyReads(at + "/N.LIS")) problems += "nobody reads N.LIS now; ";
    if (Attribute(at + "/N.LIS", "user.note") != "kept") {
      problems += "user.note is " + Attribute(at + "/N.LIS", "user.note");
    }
    Shell("lsattr -d " + at + "/N.LIS", &flags);
    if (flags.substr(0, flags.find(' ')).find('d') == std::string::npos) {
      problems += "the no-dump mark went (" + flags + "); ";
    }
    if (ModeOf(at + "/P.LIS") != 0600 || NobodyReads(at + "/P.LIS")) {
      problems += "P.LIS is " + Octal(ModeOf(at + "/P.LIS")) +
                  (NobodyReads(at + "/P.LIS") ? ", nobody reads it; " : "; ");
    }
    return problems;
  });
}

}  // namespace
