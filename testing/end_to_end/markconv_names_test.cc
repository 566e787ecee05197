// Runs the built markconv on names as this platform writes them: paths whose
// directories are separated by slashes and hold dots, and names of any length
// up to the longest the kernel takes. Each file is converted beside itself,
// under its whole name.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/end_to_end/markconv_runner.h"
#include "testing/support/scratch_directory.h"

namespace {

// The longest name the kernel takes: PATH_MAX counts the terminating NUL.
constexpr size_t kLongestName = PATH_MAX - 1;

std::string Repeat(const std::string& piece, size_t count) {
  std::string all;
  for (size_t i = 0; i < count; ++i) all += piece;
  return all;
}

std::string Converted(const std::vector<std::string>& names) {
  std::string lines;
  for (const std::string& name : names)
    lines += "File " + name + " Converted.\r\n";
  return lines;
}

void MakeDirectories(const ScratchDirectory& dir, const std::string& path) {
  std::filesystem::create_directories(dir / path);
}

// Every name in the directory tree, relative to it.
std::vector<std::string> Tree(const ScratchDirectory& dir) {
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(dir.path())) {
    names.push_back(
        std::filesystem::relative(entry.path(), dir.path()).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(MarkconvNamesTest, FilesInSubdirectoriesStayInTheirFolders) {
  ScratchDirectory dir;
  MakeDirectories(dir, "sub");
  dir.Write("sub/README", "read @UN@\r\n");
  dir.Write("sub/OTHER", "other @UF@\r\n");
  RunResult result = RunMarkconv(dir, {"./sub/README", "./sub/OTHER"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, Converted({"./sub/README", "./sub/OTHER"}));
  EXPECT_EQ(Tree(dir),
            (std::vector<std::string>{"sub", "sub/OTHER.401", "sub/OTHER.LIS",
                                      "sub/README.401", "sub/README.LIS"}));
  EXPECT_EQ(dir.Read("sub/README.401"), "read @UN@\r\n");
  EXPECT_EQ(dir.Read("sub/README.LIS"), "read #UN#\r\n");
  EXPECT_EQ(dir.Read("sub/OTHER.LIS"), "other #UF#\r\n");
}

TEST(MarkconvNamesTest, AFileAboveTheCurrentFolderStaysInItsFolder) {
  ScratchDirectory dir;
  MakeDirectories(dir, "n3/sub");
  MakeDirectories(dir, "work");
  dir.Write("n3/sub/Y", "@CA@\r\n");
  RunResult result = MarkconvProcess(dir / "work", {"../n3/sub/Y"}).Finish();
  EXPECT_EQ(result.output, Converted({"../n3/sub/Y"}));
  EXPECT_EQ(Tree(dir), (std::vector<std::string>{"n3", "n3/sub", "n3/sub/Y.401",
                                                 "n3/sub/Y.LIS", "work"}));
  EXPECT_EQ(dir.Read("n3/sub/Y.LIS"), "#CA#\r\n");
}

TEST(MarkconvNamesTest, DotsInDirectoriesAreNotExtensions) {
  // As `find . -type f -exec markconv {} +` names them.
  ScratchDirectory dir;
  MakeDirectories(dir, "notes.d");
  MakeDirectories(dir, "v1.2/old.x");
  std::string long_name(70, 'L');
  dir.Write("notes.d/REPORT", "@D@\r\n");
  dir.Write("notes.d/" + long_name, "@T@\r\n");
  dir.Write("v1.2/old.x/LETTER.TXT", "@TA@\r\n");
  std::vector<std::string> names = {"./notes.d/REPORT", "notes.d/" + long_name,
                                    "./v1.2/old.x/LETTER.TXT"};
  RunResult result = RunMarkconv(dir, names);
  EXPECT_EQ(result.output, Converted(names));
  EXPECT_EQ(Tree(dir),
            (std::vector<std::string>{
                "notes.d", "notes.d/" + long_name + ".401",
                "notes.d/" + long_name + ".LIS", "notes.d/REPORT.401",
                "notes.d/REPORT.LIS", "v1.2", "v1.2/old.x",
                "v1.2/old.x/LETTER.401", "v1.2/old.x/LETTER.LIS"}));
  EXPECT_EQ(dir.Read("notes.d/REPORT.LIS"), "#D#\r\n");
  EXPECT_EQ(dir.Read("notes.d/" + long_name + ".LIS"), "#T#\r\n");
  EXPECT_EQ(dir.Read("v1.2/old.x/LETTER.LIS"), "#TA#\r\n");
}

TEST(MarkconvNamesTest, ADottedDirectoryOnAnotherFileSystemKeepsItsFile) {
  // Were the dot of M.D taken for an extension, the backup would fall beside
  // the directory, on another file system, and the rename would fail.
  ScratchDirectory dir;
  std::string other = "/dev/shm/markconv-" + std::to_string(getpid());
  mkdir(other.c_str(), 0755);
  struct stat here, there;
  if (stat(dir.path().c_str(), &here) != 0 ||
      stat(other.c_str(), &there) != 0 || here.st_dev == there.st_dev) {
    rmdir(other.c_str());
    GTEST_SKIP() << "needs /dev/shm on another file system than " << dir.path();
  }
  ASSERT_EQ(symlink(other.c_str(), (dir / "M.D").c_str()), 0);
  dir.Write("M.D/REPORT", "@TN@\r\n");
  RunResult result = RunMarkconv(dir, {"M.D/REPORT"});
  std::string backup = dir.Read("M.D/REPORT.401");
  std::string output = dir.Read("M.D/REPORT.LIS");
  std::filesystem::remove_all(other);
  EXPECT_EQ(result.output, Converted({"M.D/REPORT"}));
  EXPECT_EQ(backup, "@TN@\r\n");
  EXPECT_EQ(output, "#TN#\r\n");
  EXPECT_EQ(Tree(dir), std::vector<std::string>{"M.D"});
}

TEST(MarkconvNamesTest, AnAbsolutePathLongerThan255BytesIsUsedWhole) {
  ScratchDirectory dir;
  std::string folders = std::string(100, 'a') + ".1/" + std::string(100, 'b') +
                        "/" + std::string(60, 'c') + ".d/";
  MakeDirectories(dir, folders);
  dir.Write(folders + "REPORT", "@UL@\r\n");
  std::string name = dir / (folders + "REPORT");
  ASSERT_GT(name.size(), 255u);
  RunResult result = RunMarkconv(dir, {name});
  EXPECT_EQ(result.output, Converted({name}));
  EXPECT_EQ(dir.Read(folders + "REPORT.401"), "@UL@\r\n");
  EXPECT_EQ(dir.Read(folders + "REPORT.LIS"), "#UL#\r\n");
  EXPECT_FALSE(dir.Exists(folders + "REPORT"));
}

TEST(MarkconvNamesTest, OnlyTheFileNamedInFullIsTouched) {
  // An 80-byte X.TXT beside the 79-byte X.TX its first 79 bytes name.
  ScratchDirectory dir;
  MakeDirectories(dir, "sub");
  std::string stem = "sub/" + std::string(72, 'X');
  std::string named = stem + ".TXT";
  ASSERT_EQ(named.size(), 80u);
  dir.Write(named, "named @HN@\r\n");
  dir.Write(stem + ".TX", "never named @HN@\r\n");
  RunResult result = RunMarkconv(dir, {named});
  EXPECT_EQ(result.output, Converted({named}));
  EXPECT_EQ(dir.Read(stem + ".TX"), "never named @HN@\r\n");
  EXPECT_EQ(dir.Read(stem + ".401"), "named @HN@\r\n");
  EXPECT_EQ(dir.Read(stem + ".LIS"), "named #HN#\r\n");
  EXPECT_FALSE(dir.Exists(named));
}

TEST(MarkconvNamesTest, NamesUpToTheKernelsLimitAreUsedWhole) {
  // "./" repeated leads to the scratch directory itself: a name of any
  // length for a file that is really there.
  ScratchDirectory dir;
  std::string longest = Repeat("./", (kLongestName - 7) / 2) + "FUL.TXT";
  ASSERT_EQ(longest.size(), kLongestName);
  std::string growing = Repeat("./", (kLongestName - 9) / 2) + "GROWS";
  ASSERT_EQ(growing.size() + 4, kLongestName);
  dir.Write("FUL.TXT", "@FN@\r\n");
  dir.Write("GROWS", "@FF@\r\n");
  RunResult result = RunMarkconv(dir, {longest, growing});
  EXPECT_EQ(result.output, Converted({longest, growing}));
  EXPECT_EQ(dir.Read("FUL.LIS"), "#FN#\r\n");
  EXPECT_EQ(dir.Read("GROWS.LIS"), "#FF#\r\n");
  EXPECT_EQ(Tree(dir), (std::vector<std::string>{"FUL.401", "FUL.LIS",
                                                 "GROWS.401", "GROWS.LIS"}));
}

TEST(MarkconvNamesTest, ANameTooLongForTheKernelIsPassedOverSilently) {
  ScratchDirectory dir;
  // Its first bytes, up to the kernel's limit, name a file.
  std::string cut = Repeat("./", (kLongestName - 5) / 2) + "AB.TX";
  ASSERT_EQ(cut.size(), kLongestName);
  dir.Write("AB.TX", "x");
  // Its first 79 bytes name a file.
  std::string short_name(79, 'N');
  dir.Write(short_name, "n");
  RunResult result = RunMarkconv(
      dir, {cut + "T", short_name + std::string(kLongestName, 'N')});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(Tree(dir), (std::vector<std::string>{"AB.TX", short_name}));
  EXPECT_EQ(dir.Read("AB.TX"), "x");
  EXPECT_EQ(dir.Read(short_name), "n");
}

TEST(MarkconvNamesTest, ADerivedNameTooLongForTheKernelStopsTheFile) {
  ScratchDirectory dir;
  // One byte more than the kernel's limit once ".401" is added.
  std::string whole = Repeat("./", (kLongestName - 9) / 2) + "NOROOM";
  ASSERT_EQ(whole.size() + 4, kLongestName + 1);
  dir.Write("NOROOM", "@SN@\r\n");
  // The longest file name a directory takes: adding ".401" makes it too long.
  std::string longest_file(NAME_MAX, 'F');
  dir.Write(longest_file, "@SF@\r\n");
  dir.Write("NEXT.TXT", "@SL@\r\n");
  RunResult result = RunMarkconv(dir, {whole, longest_file, "NEXT.TXT"});
  EXPECT_EQ(result.output,
            "cannot continue, error renaming #3\r\n"
            "cannot continue, error renaming #3\r\n"
            "File NEXT.TXT Converted.\r\n");
  EXPECT_EQ(Tree(dir), (std::vector<std::string>{longest_file, "NEXT.401",
                                                 "NEXT.LIS", "NOROOM"}));
  EXPECT_EQ(dir.Read("NOROOM"), "@SN@\r\n");
  EXPECT_EQ(dir.Read(longest_file), "@SF@\r\n");
}

}  // namespace
