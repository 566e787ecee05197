/*
 * Runs whole conversions against an in-memory file system and a recording console, then compares
 * both with what the arguments call for. Each test adds its files first and passes an argument
 * list with the program name in front, which is not taken as a file to convert. In the later
 * tests, files missing from the arguments show that nothing else was touched.
 */
#include "converter/run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/argv_command_line.h"
#include "testing/support/memory_file_system.h"
#include "testing/support/recording_console.h"

namespace {

TEST(RunConversionTest, ConvertsEveryArgumentInOrder) {
  MemoryFileSystem file_system;
  std::vector<std::string> names;
  // More than an 8-bit index could count.
  for (int i = 0; i < 300; ++i) {
    names.push_back("F" + std::to_string(i) + ".TXT");
    file_system.AddFile(names.back(), "@UN@ " + std::to_string(i) + "\r\n");
  }
  std::vector<const char*> arguments = {"markconv"};
  // These pointers borrow from names, which must not grow or change from here on: a reallocation
  // would leave them dangling.
  for (const std::string& name : names) arguments.push_back(name.c_str());
  RecordingConsole console;
  RunConversion(
      ArgvCommandLine(static_cast<int>(arguments.size()), arguments.data()),
      file_system, console);
  // Fatal, unlike the checks below, because the loop indexes console.lines by the position of each
  // name.
  ASSERT_EQ(console.lines.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(console.lines[i], "File " + names[i] + " Converted.");
    std::string stem = "F" + std::to_string(i);
    EXPECT_EQ(file_system.Contents(stem + ".LIS"),
              "#UN# " + std::to_string(i) + "\r\n");
    EXPECT_TRUE(file_system.Exists(stem + ".401"));
    EXPECT_FALSE(file_system.Exists(names[i]));
  }
}

TEST(RunConversionTest, NamesAreNeverCut) {
  const size_t longest = PathName::kMax;
  MemoryFileSystem file_system;
  // Files that a cut name would reach.
  std::string short_name(79, 'N');
  file_system.AddFile(short_name, "short\r\n");
  std::string cut_at_capacity(longest, 'T');
  file_system.AddFile(cut_at_capacity, "cut\r\n");
  // Named in full: past 79 bytes, past 255, and the longest a name can be.
  std::string past_79 = short_name + "MORE.TXT";
  file_system.AddFile(past_79, "@UN@\r\n");
  // With an extension, so that the derived names are no longer, wherever
  // the platform's names end.
  std::string past_255 = std::string(std::min<size_t>(300, longest - 84), 'd') +
                         "/" + short_name + ".TXT";
  // At most 300 + 1 + 79 + 4 = 384 bytes; where kMax is smaller, the directory part shrinks so
  // that the whole name is exactly kMax.
  file_system.AddFile(past_255, "@UF@\r\n");
  std::string full = std::string(longest - 4, 'F') + ".TXT";
  file_system.AddFile(full, "@UL@\r\n");
  // Too long for the platform, and too long once ".401" is added.
  std::string too_long = cut_at_capacity + ".TXT";
  // Fits by itself, but with four more bytes it comes to kMax + 1.
  std::string no_room(longest - 3, 'R');
  file_system.AddFile(no_room, "room\r\n");

  const char* arguments[] = {"markconv",   past_79.c_str(),  past_255.c_str(),
                             full.c_str(), too_long.c_str(), no_room.c_str()};
  RecordingConsole console;
  RunConversion(ArgvCommandLine(6, arguments), file_system, console);
  // Five names give four lines: the two that do not fit bring one message between them.
  EXPECT_EQ(console.lines, (std::vector<std::string>{
                               "File " + past_79 + " Converted.",
                               "File " + past_255 + " Converted.",
                               "File " + full + " Converted.",
                               "cannot continue, error renaming #3",
                           }));
  EXPECT_EQ(file_system.Contents(short_name + "MORE.401"), "@UN@\r\n");
  EXPECT_EQ(file_system.Contents(short_name + "MORE.LIS"), "#UN#\r\n");
  EXPECT_EQ(
      file_system.Contents(past_255.substr(0, past_255.size() - 3) + "LIS"),
      "#UF#\r\n");
  // The first kMax - 3 bytes end with the dot, so only the extension is swapped.
  EXPECT_EQ(file_system.Contents(full.substr(0, longest - 3) + "LIS"),
            "#UL#\r\n");
  // Three files left as they were, plus a .401 and a .LIS for each of the three converted: no
  // stray output under a shortened name.
  EXPECT_EQ(file_system.Names().size(), 9u);
  EXPECT_EQ(file_system.Contents(short_name), "short\r\n");
  EXPECT_EQ(file_system.Contents(cut_at_capacity), "cut\r\n");
  EXPECT_EQ(file_system.Contents(no_room), "room\r\n");
}

TEST(RunConversionTest, NoArgumentsDoNothing) {
  MemoryFileSystem file_system;
  file_system.AddFile("A.TXT", "a");
  const char* arguments[] = {"markconv"};
  RecordingConsole console;
  RunConversion(ArgvCommandLine(1, arguments), file_system, console);
  EXPECT_TRUE(console.lines.empty());
  EXPECT_EQ(file_system.Names(), std::vector<std::string>{"A.TXT"});
}

}  // namespace
