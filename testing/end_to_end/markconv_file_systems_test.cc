// Runs the built markconv on file systems that keep less than the program
// could ask of them, each mounted in a mount namespace of the test's own:
//
// - exFAT through FUSE (exfat-fuse, exfatprogs, an image on a loop device),
//   which folds case, numbers each spelling of a name on its own, and has
//   neither hard links nor a rename that refuses to replace;
// - sshfs (a local SFTP server, openssh-sftp-server, started in place of
//   ssh: no network), which gives every name an inode number of its own, so
//   that two names of one file look like two files; and sshfs serving a
//   folder on exFAT, which refuses hard links too.
//
// Where the machine does not allow that (no root, no loop device, no FUSE),
// the tests are skipped.

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "testing/end_to_end/markconv_runner.h"
#include "testing/end_to_end/private_mount.h"
#include "testing/support/conversion_model.h"
#include "testing/support/scratch_directory.h"

namespace {

const char kText[] = "Dear @AN@\r\n";
const char kConverted[] = "Dear #AN#\r\n";
const char kOldBackup[] = "old backup @UN@\r\n";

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

bool IsRegularFile(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string Path(const std::string& directory, const std::string& name) {
  return directory + "/" + name;
}

// "" where exFAT through FUSE lacks what these tests are about, or why not.
std::string CheckExfat(const std::string& disk) {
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
  return missing.empty()
             ? ""
             : kSkip + ("exfat-fuse is not as expected: " + missing);
}

struct Case {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // name, contents
  std::string argument;
  std::string output;  // what the console shows
  std::vector<std::pair<std::string, std::string>> after;  // name, contents
  std::vector<std::string> gone;
};

std::vector<Case> ExfatCases() {
  return {
      {"no backup yet: one is made",
       {{"R.TXT", kText}},
       "R.TXT",
       "File R.TXT Converted.\r\n",
       {{"R.401", kText}, {"R.LIS", kConverted}},
       {"R.TXT", "R.$$$"}},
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
      {"an earlier output spelled otherwise is replaced",
       {{"R.TXT", kText}, {"r.lis", "earlier"}},
       "R.TXT",
       "File R.TXT Converted.\r\n",
       {{"R.401", kText}, {"R.LIS", kConverted}},
       {}},
      {"x.LIS is the named x.lis, read in place for the older backup",
       {{"x.lis", kText}, {"x.401", kOldBackup}},
       "x.lis",
       "",
       {{"x.lis", kText}, {"x.401", kOldBackup}},
       {"x.$$$"}},
      {"a backup named is converted where it is",
       {{"B.401", kText}, {"B.LIS", "earlier"}},
       "B.401",
       "File B.401 Converted.\r\n",
       {{"B.401", kText}, {"B.LIS", kConverted}},
       {"B.$$$"}},
      {"y.lis is renamed first, so y.LIS is a file of its own",
       {{"y.lis", kText}},
       "y.lis",
       "File y.lis Converted.\r\n",
       {{"y.401", kText}, {"y.LIS", kConverted}},
       {}},
  };
}

// Sets the case up in a fresh directory called place, runs it; what went
// wrong, or "".
std::string RunCase(const Case& c, const std::string& place) {
  mkdir(place.c_str(), 0755);
  for (const auto& [name, contents] : c.files) {
    Write(Path(place, name), contents);
  }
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
  OnDisk(ScenarioDisk::Kind::kExfatThroughFuse,
         [](const std::string& disk, const ScratchDirectory&) {
           std::string problems = CheckExfat(disk);
           int number = 0;
           for (const Case& c : ExfatCases()) {
             if (!problems.empty()) break;
             problems += RunCase(c, Path(disk, std::to_string(number++)));
           }
           return problems;
         });
}

TEST(MarkconvFileSystemsTest, OnExfatLinksToSpellingsOfOneFileLoseNothing) {
  // X.TXT and X.LIS, on a file system with symbolic links, lead to data.txt
  // and DATA.TXT on exFAT: one file, which looks like two.
  OnDisk(ScenarioDisk::Kind::kExfatThroughFuse,
         [](const std::string& disk, const ScratchDirectory& dir) {
           std::string problems = CheckExfat(disk);
           if (!problems.empty()) return problems;
           const std::string links = dir / "links";
           mkdir(links.c_str(), 0755);
           Write(Path(disk, "data.txt"), kText);
           if (symlink(Path(disk, "data.txt").c_str(),
                       Path(links, "X.TXT").c_str()) != 0 ||
               symlink(Path(disk, "DATA.TXT").c_str(),
                       Path(links, "X.LIS").c_str()) != 0) {
             return std::string("cannot make the links");
           }
           RunResult result = MarkconvProcess(links, {"X.TXT"}).Finish();
           if (result.output != "File X.TXT Converted.\r\n") {
             problems += "console shows '" + result.output + "'; ";
           }
           if (Read(Path(disk, "data.txt")) != kText) {
             problems +=
                 "data.txt holds '" + Read(Path(disk, "data.txt")) + "'; ";
           }
           if (Read(Path(links, "X.401")) != kText) {
             problems += "X.401 does not lead to data.txt; ";
           }
           if (!IsRegularFile(Path(links, "X.LIS")) ||
               Read(Path(links, "X.LIS")) != kConverted) {
             problems += "X.LIS is not the translation, a file of its own; ";
           }
           return problems;
         });
}

TEST(MarkconvFileSystemsTest, OnExfatAHundredRunsInPairsLoseNothing) {
  // markconv X.TXT & markconv X.DOC & wait: both want the backup name X.401,
  // which only one can get; the other converts its file in place.
  OnDisk(ScenarioDisk::Kind::kExfatThroughFuse, [](const std::string& disk,
                                                   const ScratchDirectory&) {
    std::string problems = CheckExfat(disk);
    for (int pair = 0; pair < 100 && problems.empty(); ++pair) {
      const std::string place = Path(disk, std::to_string(pair));
      mkdir(place.c_str(), 0755);
      Write(Path(place, "X.TXT"), "text @UN@\r\n");
      Write(Path(place, "X.DOC"), "doc @UF@\r\n");
      MarkconvProcess first(place, {"X.TXT"}), second(place, {"X.DOC"});
      RunResult one = first.Finish(), two = second.Finish();
      std::string backup = Read(Path(place, "X.401"));
      bool txt = Read(Path(place, "X.TXT")) == "text @UN@\r\n";
      bool doc = Read(Path(place, "X.DOC")) == "doc @UF@\r\n";
      // One original became the backup; the other stayed.
      bool whole =
          (backup == "text @UN@\r\n" && !Exists(Path(place, "X.TXT")) && doc) ||
          (backup == "doc @UF@\r\n" && !Exists(Path(place, "X.DOC")) && txt);
      if (!whole) {
        problems += "pair " + std::to_string(pair) +
                    " lost an original (X.401 holds '" + backup + "'); ";
      }
      if (one.output != "File X.TXT Converted.\r\n" ||
          two.output != "File X.DOC Converted.\r\n") {
        problems += "pair " + std::to_string(pair) + " shows '" + one.output +
                    "' and '" + two.output + "'; ";
      }
      if (Exists(Path(place, "X.$$$")) || Exists(Path(place, "X.$01"))) {
        problems += "pair " + std::to_string(pair) + " left a new file; ";
      }
    }
    return problems;
  });
}

// markconv started under strace with the given options, in place, its output
// on a pipe.
MarkconvProcess UnderStrace(const std::string& place,
                            std::vector<std::string> options,
                            const std::string& name) {
  options.insert(options.begin(), {"-f", "-o", "/dev/null"});
  options.push_back(std::end(kMarkconvCommand)[-1]);
  options.push_back(name);
  return MarkconvProcess(place, options, {.program = "/usr/bin/strace"});
}

TEST(MarkconvFileSystemsTest, OnExfatAPlaceholderIsNeverTakenForABackup) {
  // Run A (markconv F.TXT) makes F.401 an empty placeholder and, held by
  // strace for a second, renames F.TXT onto it only then. Run B (markconv
  // F.401, the way to redo a file) reads that placeholder meanwhile and,
  // held at its read, finishes after A: it must neither say "Converted." nor
  // put an empty file onto F.LIS.
  if (access("/usr/bin/strace", X_OK) != 0 || kMarkconvEmulated) {
    GTEST_SKIP() << "needs strace, on the build's own machine, for the delays";
  }
  OnDisk(ScenarioDisk::Kind::kExfatThroughFuse, [](const std::string& disk,
                                                   const ScratchDirectory&) {
    std::string problems = CheckExfat(disk);
    if (!problems.empty()) return problems;
    const std::string place = Path(disk, "race");
    mkdir(place.c_str(), 0755);
    Write(Path(place, "F.TXT"), kText);
    MarkconvProcess a =
        UnderStrace(place,
                    {"-e", "trace=renameat", "-e",
                     "inject=renameat:delay_enter=1000000:when=1"},
                    "F.TXT");
    for (int wait = 0; wait < 5000 && !Exists(Path(place, "F.401")); ++wait) {
      usleep(1000);
    }
    if (!Exists(Path(place, "F.401"))) return std::string("A made no F.401");
    MarkconvProcess b = UnderStrace(place,
                                    {"-P", "F.401", "-e", "trace=read", "-e",
                                     "inject=read:delay_enter=2000000:when=1"},
                                    "F.401");
    RunResult one = a.Finish(), two = b.Finish();
    if (one.output != "File F.TXT Converted.\r\n") {
      problems += "A shows '" + one.output + "'; ";
    }
    if (!two.output.empty()) problems += "B shows '" + two.output + "'; ";
    if (Read(Path(place, "F.401")) != kText) {
      problems += "F.401 holds '" + Read(Path(place, "F.401")) + "'; ";
    }
    if (Read(Path(place, "F.LIS")) != kConverted) {
      problems += "F.LIS holds '" + Read(Path(place, "F.LIS")) + "'; ";
    }
    if (Exists(Path(place, "F.$$$")) || Exists(Path(place, "F.$01")) ||
        Exists(Path(place, "F.TXT"))) {
      problems += "a file stays beside the backup and the LIS; ";
    }
    return problems;
  });
}

TEST(MarkconvFileSystemsTest, OnSshfsWithoutHardLinksABackupIsMade) {
  // The server's folder is on exFAT: renameat2 is refused (EINVAL), and so is
  // the hard link (EACCES, from the server's EPERM); the placeholder way
  // makes the backup all the same.
  OnDisk(ScenarioDisk::Kind::kSshfsOntoExfat, [](const std::string& disk,
                                                 const ScratchDirectory&) {
    std::string a = Path(disk, "premise"), b = Path(disk, "premise.2");
    Write(a, "x");
    std::string problems;
    if (link(a.c_str(), b.c_str()) == 0 || errno == EEXIST) {
      problems = kSkip + std::string("sshfs onto exFAT makes hard links");
    }
    unlink(a.c_str());
    unlink(b.c_str());
    if (!problems.empty()) return problems;
    Write(Path(disk, "R.TXT"), kText);
    Write(Path(disk, "S.TXT"), kText);
    Write(Path(disk, "S.401"), kOldBackup);
    RunResult result =
        MarkconvProcess(disk, {"R.TXT", "S.TXT", "R.401"}).Finish();
    if (result.output !=
        "File R.TXT Converted.\r\nFile S.TXT Converted.\r\n"
        "File R.401 Converted.\r\n") {
      problems += "console shows '" + result.output + "'; ";
    }
    if (Exists(Path(disk, "R.TXT")) || Read(Path(disk, "R.401")) != kText) {
      problems += "R.TXT was not renamed to R.401; ";
    }
    if (Read(Path(disk, "R.LIS")) != kConverted) {
      problems += "R.LIS holds '" + Read(Path(disk, "R.LIS")) + "'; ";
    }
    // A backup that is there refuses the rename: S.TXT is converted in
    // place.
    if (Read(Path(disk, "S.TXT")) != kText ||
        Read(Path(disk, "S.401")) != kOldBackup ||
        Read(Path(disk, "S.LIS")) != kConverted) {
      problems += "S: the older backup or the in-place conversion went wrong; ";
    }
    if (Exists(Path(disk, "R.$$$")) || Exists(Path(disk, "S.$$$"))) {
      problems += "a new file stays; ";
    }
    return problems;
  });
}

// "" where sshfs numbers each name on its own, or why not.
std::string CheckSshfs(const std::string& disk) {
  std::string a = disk + "/premise", b = disk + "/premise.2";
  Write(a, "x");
  struct stat one, two;
  std::string problems;
  if (link(a.c_str(), b.c_str()) != 0) {
    problems = kSkip + std::string("sshfs here makes no hard links");
  } else if (stat(a.c_str(), &one) != 0 || stat(b.c_str(), &two) != 0 ||
             one.st_ino == two.st_ino) {
    problems = kSkip + std::string("sshfs here tells hard links apart");
  }
  unlink(a.c_str());
  unlink(b.c_str());
  return problems;
}

TEST(MarkconvFileSystemsTest, OnSshfsAnOutputThatIsAHardLinkIsReplaced) {
  OnDisk(ScenarioDisk::Kind::kSshfs, [](const std::string& disk,
                                        const ScratchDirectory&) {
    std::string problems = CheckSshfs(disk);
    for (int run = 0; run < 5 && problems.empty(); ++run) {
      // X.LIS is X.TXT: the original goes to X.401 whole.
      const std::string x = Path(disk, "x" + std::to_string(run));
      mkdir(x.c_str(), 0755);
      Write(Path(x, "X.TXT"), kText);
      if (link(Path(x, "X.TXT").c_str(), Path(x, "X.LIS").c_str()) != 0) {
        return std::string("cannot link X.LIS");
      }
      RunResult result = MarkconvProcess(x, {"X.TXT"}).Finish();
      std::string at = " (run " + std::to_string(run) + "); ";
      if (result.output != "File X.TXT Converted.\r\n") {
        problems += "X: console shows '" + result.output + "'" + at;
      }
      if (Read(Path(x, "X.401")) != kText) {
        problems += "X.401 holds '" + Read(Path(x, "X.401")) + "'" + at;
      }
      if (Read(Path(x, "X.LIS")) != kConverted) {
        problems += "X.LIS holds '" + Read(Path(x, "X.LIS")) + "'" + at;
      }
      // Y.LIS is an older Y.401: converted in place, Y.401 stays.
      const std::string y = Path(disk, "y" + std::to_string(run));
      mkdir(y.c_str(), 0755);
      Write(Path(y, "Y.TXT"), kText);
      Write(Path(y, "Y.401"), kOldBackup);
      if (link(Path(y, "Y.401").c_str(), Path(y, "Y.LIS").c_str()) != 0) {
        return std::string("cannot link Y.LIS");
      }
      result = MarkconvProcess(y, {"Y.TXT"}).Finish();
      if (result.output != "File Y.TXT Converted.\r\n") {
        problems += "Y: console shows '" + result.output + "'" + at;
      }
      if (Read(Path(y, "Y.401")) != kOldBackup) {
        problems += "Y.401 holds '" + Read(Path(y, "Y.401")) + "'" + at;
      }
      if (Read(Path(y, "Y.TXT")) != kText) {
        problems += "Y.TXT changed" + at;
      }
      if (Read(Path(y, "Y.LIS")) != kConverted) {
        problems += "Y.LIS holds '" + Read(Path(y, "Y.LIS")) + "'" + at;
      }
    }
    return problems;
  });
}

// Bytes of the disk that the file at path holds, and its length.
struct Footprint {
  int64_t on_disk = -1;
  int64_t length = -1;
};

Footprint FootprintOf(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return {};
  return {static_cast<int64_t>(status.st_blocks) * 512,
          static_cast<int64_t>(status.st_size)};
}

TEST(MarkconvFileSystemsTest, OnExt4TheRoomReservedAheadNeverShows) {
  // Lines of 300 bytes, cut to 255: the output ends shorter than the input,
  // for which room is reserved.
  std::string text;
  while (text.size() < (4 << 20)) {
    text += "@UN@ " + std::string(294, 'x') + "\r\n";
  }
  const std::string converted = ConvertTextByModel(text);
  OnDisk(ScenarioDisk::Kind::kExt4, [&](const std::string& disk,
                                        const ScratchDirectory&) {
    std::string problems;
    Write(Path(disk, "IN.TXT"), text);
    auto start = std::chrono::steady_clock::now();
    RunResult result = MarkconvProcess(disk, {"IN.TXT"}).Finish();
    auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count();
    if (result.output != "File IN.TXT Converted.\r\n") {
      problems += "console shows '" + result.output + "'; ";
    }
    if (Read(Path(disk, "IN.LIS")) != converted) {
      problems += "IN.LIS is not the translation; ";
    }
    // What is left of the room goes at the close: no more than the blocks
    // of the length, and a little for the file system's own bookkeeping.
    Footprint lis = FootprintOf(Path(disk, "IN.LIS"));
    if (lis.on_disk > lis.length + (64 << 10)) {
      problems += "IN.LIS of " + std::to_string(lis.length) + " bytes keeps " +
                  std::to_string(lis.on_disk) + " on the disk; ";
    }
    // A run killed (SIGKILL, which leaves the new file behind) at random
    // moments: what it leaves shows only what was written, though the room
    // stays reserved.
    std::mt19937 random(401);
    bool caught_with_room = false;
    for (int round = 0; round < 30 && problems.empty(); ++round) {
      rename(Path(disk, "IN.401").c_str(), Path(disk, "IN.TXT").c_str());
      unlink(Path(disk, "IN.LIS").c_str());
      MarkconvProcess process(disk, {"IN.TXT"});
      std::this_thread::sleep_for(std::chrono::microseconds(
          random() % static_cast<uint64_t>(whole + 1)));
      process.Signal(SIGKILL);
      process.Finish();
      const std::string stray = Path(disk, "IN.$$$");
      if (!Exists(stray)) continue;
      std::string left = Read(stray);
      if (converted.compare(0, left.size(), left) != 0) {
        problems += "a run killed in round " + std::to_string(round) +
                    " left " + std::to_string(left.size()) +
                    " bytes that are not the start of the output; ";
      }
      Footprint found = FootprintOf(stray);
      if (found.on_disk > found.length + (1 << 20)) caught_with_room = true;
      unlink(stray.c_str());
    }
    if (problems.empty() && !caught_with_room) {
      problems += "no run was caught with room reserved; ";
    }
    return problems;
  });
}

}  // namespace
