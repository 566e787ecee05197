// Runs the built markconv where other users may write the folder, as root
// converting its own texts there and as an attacker (user 65534) would set
// things up beforehand: whose text it is decides who may read its LIS, and
// what someone else made in the folder neither widens that nor redirects the
// run. Most need root, and the ACL cases a temp folder that keeps ACLs; they
// skip elsewhere.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/end_to_end/markconv_runner.h"
#include "testing/end_to_end/private_mount.h"
#include "testing/support/scratch_directory.h"

namespace {

constexpr uid_t kAttacker = 65534;
const char kText[] = "Dear @AN@\r\n";
const char kConverted[] = "Dear #AN#\r\n";

struct Status {
  int mode = -1;  // the permission bits, -1 where nothing is there
  uid_t owner = 0;
  gid_t group = 0;
};

Status StatusOf(const std::string& path) {
  Status status;
  struct stat found;
  if (lstat(path.c_str(), &found) == 0) {
    status = {static_cast<int>(found.st_mode & 07777), found.st_uid,
              found.st_gid};
  }
  return status;
}

std::string Shown(const Status& status) {
  char text[64];
  snprintf(text, sizeof text, "%04o %u:%u", static_cast<unsigned>(status.mode),
           static_cast<unsigned>(status.owner),
           static_cast<unsigned>(status.group));
  return text;
}

// Whether the attacker can open the file for reading, as the kernel answers.
bool AttackerReads(const std::string& path) {
  pid_t pid = fork();
  if (pid == 0) {
    if (setgid(kAttacker) != 0 || setuid(kAttacker) != 0) _exit(2);
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    _exit(fd >= 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Make(const std::string& path, const std::string& text, mode_t mode,
          uid_t owner = 0, gid_t group = 0) {
  std::ofstream(path, std::ios::binary) << text;
  ASSERT_EQ(chown(path.c_str(), owner, group), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folders a user may write beside root: sticky and open to all, and
// set-group-ID of the attacker's group.
struct Folder {
  const char* what;
  mode_t mode;
};
constexpr Folder kSharedFolders[] = {{"a sticky folder", 01777},
                                     {"a group folder", 02775}};

std::string MakeFolder(const ScratchDirectory& dir, const Folder& folder) {
  std::string path = dir / "shared";
  mkdir(path.c_str(), 0700);
  if (chown(path.c_str(), 0, kAttacker) != 0 ||
      chmod(path.c_str(), folder.mode) != 0) {
    return "";
  }
  return path;
}

// Checks what root's conversion of name.TXT in the shared folder `at` left,
// given what it printed (output): its line, and name.LIS with the converted
// text, root's alone, which the attacker cannot open.
void ExpectConvertedForRootAlone(const std::string& at, const std::string& name,
                                 const std::string& output, const char* what) {
  const std::string lis = at + "/" + name + ".LIS";
  EXPECT_EQ(output, "File " + name + ".TXT Converted.\r\n") << what;
  EXPECT_EQ(ReadFile(lis), kConverted) << what;
  EXPECT_EQ(Shown(StatusOf(lis)), "0600 0:0") << what;
  EXPECT_FALSE(AttackerReads(lis)) << what;
}

#define SKIP_UNLESS_ROOT()                                          \
  if (geteuid() != 0) GTEST_SKIP() << "needs root, and user 65534"; \
  if (kMarkconvEmulated) GTEST_SKIP() << "the emulator runs as root alike"

TEST(MarkconvSharedFoldersTest, AnotherUsersEarlierLisGetsNoneOfRootsText) {
  SKIP_UNLESS_ROOT();
  for (const Folder& folder : kSharedFolders) {
    ScratchDirectory dir;
    const std::string at = MakeFolder(dir, folder);
    ASSERT_FALSE(at.empty());
    Make(at + "/VICTIM.TXT", kText, 0600);
    Make(at + "/VICTIM.LIS", "", 0200, kAttacker, kAttacker);
    RunResult result = MarkconvProcess(at, {"VICTIM.TXT"}).Finish();
    ExpectConvertedForRootAlone(at, "VICTIM", result.output, folder.what);
  }
}

TEST(MarkconvSharedFoldersTest, ALinkToARootOnlyFileLendsTheAttackerNothing) {
  SKIP_UNLESS_ROOT();
  for (const Folder& folder : kSharedFolders) {
    ScratchDirectory dir;
    const std::string at = MakeFolder(dir, folder), secret = dir / "private";
    ASSERT_FALSE(at.empty());
    ASSERT_EQ(mkdir(secret.c_str(), 0700), 0);
    Make(secret + "/S", kText, 0600);
    ASSERT_EQ(symlink((secret + "/S").c_str(), (at + "/evil.TXT").c_str()), 0);
    ASSERT_EQ(lchown((at + "/evil.TXT").c_str(), kAttacker, kAttacker), 0);
    Make(at + "/evil.LIS", "", 0644, kAttacker, kAttacker);
    RunResult result = MarkconvProcess(at, {"evil.TXT"}).Finish();
    // Where the system refuses to follow another user's link in the folder
    // (fs.protected_symlinks), nothing is converted; either way the attacker
    // gets no byte of the file.
    EXPECT_EQ(ReadFile(secret + "/S"), kText) << folder.what;
    if (result.output.empty()) {
      EXPECT_EQ(ReadFile(at + "/evil.LIS"), "") << folder.what;
      EXPECT_FALSE(std::filesystem::exists(at + "/evil.401")) << folder.what;
      continue;
    }
    ExpectConvertedForRootAlone(at, "evil", result.output, folder.what);
  }
}

TEST(MarkconvSharedFoldersTest, NoSetIdBitReachesTheNewLis) {
  SKIP_UNLESS_ROOT();
  // The earlier LIS a hard link to a set-user-ID program of root's: of
  // root's own text, and of the attacker's.
  ScratchDirectory dir;
  Make(dir / "program", "#!/bin/sh\n", 04755);
  Make(dir / "ROOT.TXT", kText, 0644);
  Make(dir / "MINE.TXT", kText, 0644, kAttacker, kAttacker);
  for (const char* lis : {"ROOT.LIS", "MINE.LIS"}) {
    ASSERT_EQ(link((dir / "program").c_str(), (dir / lis).c_str()), 0);
  }
  RunResult result = RunMarkconv(dir, {"ROOT.TXT", "MINE.TXT"});
  EXPECT_EQ(result.output,
            "File ROOT.TXT Converted.\r\nFile MINE.TXT Converted.\r\n");
  EXPECT_EQ(Shown(StatusOf(dir / "ROOT.LIS")), "0755 0:0");
  EXPECT_EQ(Shown(StatusOf(dir / "MINE.LIS")), "0644 65534:65534");
  EXPECT_EQ(dir.Read("MINE.LIS"), kConverted);
  EXPECT_EQ(Shown(StatusOf(dir / "program")), "4755 0:0");
  EXPECT_EQ(dir.Read("program"), "#!/bin/sh\n");
}

TEST(MarkconvSharedFoldersTest, ASetGroupIdFolderWidensNothing) {
  SKIP_UNLESS_ROOT();
  // The user converts a text of his own group in a folder that gives new
  // files another group, with and without an earlier LIS of his; and one
  // whose group he may not give, in a plain folder.
  struct Case {
    const char* what;
    mode_t folder;
    gid_t text_group;
    bool earlier;
    const char* lis;
  } cases[] = {
      {"a set-group-ID folder", 02777, kAttacker, false, "0640 65534:65534"},
      {"a set-group-ID folder, an earlier LIS", 02777, kAttacker, true,
       "0640 65534:65534"},
      {"a group the user is not in", 0777, 5678, false, "0600 65534:65534"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    RunOptions options = {.user = kAttacker, .program = ProgramFor(dir.path())};
    if (options.program.empty() || !UserMayRun(kAttacker, options.program)) {
      GTEST_SKIP() << "user 65534 cannot enter " << dir.path();
    }
    const std::string at = dir / "folder";
    ASSERT_EQ(mkdir(at.c_str(), 0700), 0);
    ASSERT_EQ(chown(at.c_str(), 0, 5678), 0);
    ASSERT_EQ(chmod(at.c_str(), c.folder), 0);
    Make(at + "/S.TXT", kText, 0640, kAttacker, c.text_group);
    if (c.earlier) Make(at + "/S.LIS", "", 0640, kAttacker, 5678);
    RunResult result = MarkconvProcess(at, {"S.TXT"}, options).Finish();
    EXPECT_EQ(result.output, "File S.TXT Converted.\r\n") << c.what;
    EXPECT_EQ(Shown(StatusOf(at + "/S.LIS")), c.lis) << c.what;
    EXPECT_EQ(ReadFile(at + "/S.LIS"), kConverted) << c.what;
  }
}

// What getfacl shows of a file's ACL, one entry a line, or "" without one.
std::string AclOf(const std::string& path) {
  std::string shown;
  Shell("getfacl --omit-header --absolute-names --numeric '" + path + "'",
        &shown);
  return shown;
}

// Gives the file these entries (setfacl -m); false where the folder keeps
// no ACL or there is no setfacl.
bool SetAcl(const std::string& path, const std::string& entries) {
  return Shell("setfacl -m " + entries + " '" + path + "'");
}

#define SKIP_UNLESS_ACLS(dir)                                              \
  do {                                                                     \
    (dir).Write("probe", "");                                              \
    if (!SetAcl((dir) / "probe", "u:65534:r")) {                           \
      GTEST_SKIP() << "no setfacl (acl), or the temp folder keeps no ACL"; \
    }                                                                      \
  } while (false)

TEST(MarkconvSharedFoldersTest, TheNamedFilesAclBoundsTheLis) {
  SKIP_UNLESS_ROOT();
  ScratchDirectory dir;
  SKIP_UNLESS_ACLS(dir);
  // Private to the owner and one reader; open to all but the attacker, with
  // and without an earlier LIS of the same owner.
  Make(dir / "ONE.TXT", kText, 0600);
  ASSERT_TRUE(SetAcl(dir / "ONE.TXT", "u:65534:r"));
  Make(dir / "ALL.TXT", kText, 0644);
  ASSERT_TRUE(SetAcl(dir / "ALL.TXT", "u:65534:-"));
  Make(dir / "REDO.TXT", kText, 0644);
  ASSERT_TRUE(SetAcl(dir / "REDO.TXT", "u:65534:-"));
  Make(dir / "REDO.LIS", "earlier", 0644);
  RunResult result = RunMarkconv(dir, {"ONE.TXT", "ALL.TXT", "REDO.TXT"});
  EXPECT_EQ(result.output,
            "File ONE.TXT Converted.\r\nFile ALL.TXT Converted.\r\n"
            "File REDO.TXT Converted.\r\n");
  const std::string one = AclOf(dir / "ONE.LIS");
  EXPECT_NE(one.find("user:65534:r--"), std::string::npos) << one;
  EXPECT_NE(one.find("group::---"), std::string::npos) << one;
  EXPECT_NE(one.find("other::---"), std::string::npos) << one;
  EXPECT_TRUE(AttackerReads(dir / "ONE.LIS"));
  for (const char* lis : {"ALL.LIS", "REDO.LIS"}) {
    EXPECT_FALSE(AttackerReads(dir / lis)) << lis << ": " << AclOf(dir / lis);
    EXPECT_EQ(dir.Read(lis), kConverted) << lis;
  }
}

TEST(MarkconvSharedFoldersTest, APlantedAclReachesNothing) {
  SKIP_UNLESS_ROOT();
  // A group folder, not sticky: the attacker makes V.LIS open to all and
  // names himself in its ACL; root converts a text its group may read.
  ScratchDirectory dir;
  SKIP_UNLESS_ACLS(dir);
  const std::string at = MakeFolder(dir, {"a group folder", 02775});
  ASSERT_FALSE(at.empty());
  Make(at + "/V.TXT", kText, 0640);
  Make(at + "/V.LIS", "", 0666, kAttacker, kAttacker);
  ASSERT_TRUE(SetAcl(at + "/V.LIS", "u:65534:rw"));
  ASSERT_EQ(setxattr((at + "/V.LIS").c_str(), "user.planted", "x", 1, 0), 0);
  RunResult result = MarkconvProcess(at, {"V.TXT"}).Finish();
  EXPECT_EQ(result.output, "File V.TXT Converted.\r\n");
  const std::string acl = AclOf(at + "/V.LIS");
  EXPECT_EQ(acl.find("65534"), std::string::npos) << acl;
  EXPECT_EQ(Shown(StatusOf(at + "/V.LIS")), "0640 0:0");
  EXPECT_FALSE(AttackerReads(at + "/V.LIS"));
  char value[8];
  EXPECT_LT(
      getxattr((at + "/V.LIS").c_str(), "user.planted", value, sizeof value),
      0);
}

// The system calls of a run of markconv in dir, one a line, as strace
// writes them; false where it could not be traced.
bool Trace(const std::string& dir, const std::vector<std::string>& names,
           const std::string& options, std::string* output,
           std::vector<std::string>* calls) {
  const std::string trace = dir + "/../trace";
  std::string command = "cd '" + dir +
                        "' && ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}"
                        "detect_leaks=0\" strace -o '" +
                        trace + "' " + options + " '" +
                        std::end(kMarkconvCommand)[-1] + "'";
  for (const std::string& name : names) command += " " + name;
  if (!Shell(command, output)) return false;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) calls->push_back(line);
  return true;
}

#define SKIP_UNLESS_STRACE()                                         \
  if (access("/usr/bin/strace", X_OK) != 0)                          \
    GTEST_SKIP() << "needs strace, to follow the new file's making"; \
  if (kMarkconvEmulated) GTEST_SKIP() << "strace would trace the emulator"

TEST(MarkconvSharedFoldersTest, TheNewFileIsOwnerOnlyUntilItIsFinal) {
  SKIP_UNLESS_ROOT();
  SKIP_UNLESS_STRACE();
  // Root converts a text of another user, readable by all but one, whose
  // earlier LIS is the same user's: the new file is made owner-only, then
  // given its owner and group, then its ACL (the bits along) or its bits,
  // and only then renamed onto the LIS.
  ScratchDirectory dir;
  SKIP_UNLESS_ACLS(dir);
  const std::string at = dir / "folder";
  ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
  Make(at + "/A.TXT", kText, 0644, 1234, 5678);
  ASSERT_TRUE(SetAcl(at + "/A.TXT", "u:65534:-"));
  Make(at + "/A.LIS", "earlier", 0644, 1234, 5678);
  Make(at + "/B.TXT", kText, 0640, 1234, 5678);
  std::string output;
  std::vector<std::string> calls;
  ASSERT_TRUE(Trace(at, {"A.TXT", "B.TXT"},
                    "-e trace=openat,fchown,fchmod,fsetxattr,rename,renameat,"
                    "renameat2",
                    &output, &calls));
  EXPECT_EQ(output, "File A.TXT Converted.\r\nFile B.TXT Converted.\r");
  // Per file: what was done to the new file, in order.
  std::vector<std::string> steps;
  std::string step;
  for (const std::string& call : calls) {
    if (call.find("O_CREAT|O_EXCL") != std::string::npos) {
      step = call.find(", 0600)") != std::string::npos ? "made 0600" : call;
    } else if (step.empty()) {
      continue;
    } else if (call.starts_with("fchown(")) {
      step += call.find(", 1234, 5678)") != std::string::npos ? ", owner"
                                                              : ", " + call;
    } else if (call.starts_with("fsetxattr(") &&
               call.find("system.posix_acl_access") != std::string::npos) {
      step += ", acl";
    } else if (call.starts_with("fchmod(")) {
      step += call.find(", 0640)") != std::string::npos ? ", 0640" : call;
    } else if (call.starts_with("rename")) {
      steps.push_back(step + ", renamed");
      step.clear();
    }
  }
  EXPECT_EQ(steps,
            (std::vector<std::string>{"made 0600, owner, acl, renamed",
                                      "made 0600, owner, 0640, renamed"}));
  EXPECT_FALSE(AttackerReads(at + "/A.LIS"));
  EXPECT_EQ(Shown(StatusOf(at + "/B.LIS")), "0640 1234:5678");
}

TEST(MarkconvSharedFoldersTest, AFolderSwappedDuringTheRunRedirectsNothing) {
  SKIP_UNLESS_ROOT();
  SKIP_UNLESS_STRACE();
  // Root runs markconv grp/sub/V.TXT. Held by strace as it makes the backup,
  // the named file's folder is swapped with a link to a root-only folder
  // that holds a V.TXT too (renameat2 RENAME_EXCHANGE, as a member of the
  // group may): every later step stays in the folder the file was found in.
  ScratchDirectory dir;
  const std::string group = dir / "grp", secret = dir / "secret";
  ASSERT_EQ(mkdir(group.c_str(), 0700), 0);
  ASSERT_EQ(chown(group.c_str(), 0, kAttacker), 0);
  ASSERT_EQ(chmod(group.c_str(), 02775), 0);
  ASSERT_EQ(mkdir((group + "/sub").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(secret.c_str(), 0700), 0);
  Make(group + "/sub/V.TXT", kText, 0600);
  Make(secret + "/V.TXT", "root only\r\n", 0600);
  ASSERT_EQ(symlink(secret.c_str(), (group + "/link").c_str()), 0);
  const std::string trace = dir / "trace";
  std::vector<const char*> argv = {
      "strace",
      "-o",
      trace.c_str(),
      "-e",
      "trace=renameat2",
      "-e",
      "inject=renameat2:delay_enter=1000000:when=1",
      std::end(kMarkconvCommand)[-1],
      "grp/sub/V.TXT",
      nullptr};
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_ends[1], STDOUT_FILENO);
    close(pipe_ends[0]);
    if (chdir(dir.path().c_str()) != 0) _exit(120);
    execv("/usr/bin/strace", const_cast<char* const*>(argv.data()));
    _exit(121);
  }
  close(pipe_ends[1]);
  // strace shows the call as it holds it.
  bool held = false;
  for (int wait = 0; wait < 5000 && !held; ++wait) {
    held = ReadFile(trace).find("renameat2(") != std::string::npos;
    if (!held) usleep(1000);
  }
  EXPECT_TRUE(held);
  EXPECT_EQ(syscall(SYS_renameat2, AT_FDCWD, (group + "/sub").c_str(), AT_FDCWD,
                    (group + "/link").c_str(), RENAME_EXCHANGE),
            0);
  std::string output = ReadToEnd(pipe_ends[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(output, "File grp/sub/V.TXT Converted.\r\n");
  // The folder that was grp/sub is grp/link now.
  EXPECT_EQ(ReadFile(group + "/link/V.401"), kText);
  EXPECT_EQ(ReadFile(group + "/link/V.LIS"), kConverted);
  EXPECT_EQ(ReadFile(secret + "/V.TXT"), "root only\r\n");
  for (const char* name : {"V.401", "V.LIS", "V.$$$"}) {
    EXPECT_FALSE(std::filesystem::exists(secret + "/" + name)) << name;
  }
}

TEST(MarkconvSharedFoldersTest, AttributesThatCannotBeReadWholeFailTheLis) {
  SKIP_UNLESS_ROOT();
  SKIP_UNLESS_STRACE();
  // The earlier LIS's list of attributes does not fit (E2BIG: beyond 64 KiB)
  // or grew past the room asked (ERANGE), as strace makes the system say:
  // its ACL would be lost, so the conversion fails and the LIS stays.
  for (const char* error : {"E2BIG", "ERANGE"}) {
    ScratchDirectory dir;
    const std::string at = dir / "folder";
    ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
    Make(at + "/A.TXT", kText, 0644);
    Make(at + "/A.LIS", "earlier", 0640);
    std::string output;
    std::vector<std::string> calls;
    ASSERT_TRUE(
        Trace(at, {"A.TXT"},
              std::string("-e trace=flistxattr,llistxattr -e inject=flistxattr,"
                          "llistxattr:error=") +
                  error,
              &output, &calls))
        << error;
    EXPECT_EQ(output, "") << error;
    EXPECT_EQ(ReadFile(at + "/A.LIS"), "earlier") << error;
    EXPECT_EQ(ReadFile(at + "/A.401"), kText) << error;
    EXPECT_FALSE(std::filesystem::exists(at + "/A.$$$")) << error;
  }
}

}  // namespace
