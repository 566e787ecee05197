#include "converter/run.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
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
  for (const std::string& name : names) arguments.push_back(name.c_str());
  RecordingConsole console;
  RunConversion(static_cast<int>(arguments.size()), arguments.data(),
                file_system, console);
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

TEST(RunConversionTest, CutsEachArgumentTo79Bytes) {
  std::string name(79, 'N');
  MemoryFileSystem file_system;
  file_system.AddFile(name, "x\r\n");
  std::string argument = name + "IGNORED.TXT";
  const char* arguments[] = {"markconv", argument.c_str()};
  RecordingConsole console;
  RunConversion(2, arguments, file_system, console);
  EXPECT_EQ(console.lines,
            std::vector<std::string>{"File " + name + " Converted."});
  EXPECT_EQ(file_system.Contents(name + ".401"), "x\r\n");
  EXPECT_EQ(file_system.Contents(name + ".LIS"), "x\r\n");
}

TEST(RunConversionTest, NoArgumentsDoNothing) {
  MemoryFileSystem file_system;
  file_system.AddFile("A.TXT", "a");
  const char* arguments[] = {"markconv"};
  RecordingConsole console;
  RunConversion(1, arguments, file_system, console);
  EXPECT_TRUE(console.lines.empty());
  EXPECT_EQ(file_system.Names(), std::vector<std::string>{"A.TXT"});
}

}  // namespace
