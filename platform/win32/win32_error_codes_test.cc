#include "platform/win32/win32_error_codes.h"

#include <windows.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "gtest/gtest.h"
#include "platform/dos_codes.h"

namespace {

TEST(DosCodeFromWin32ErrorTest, MapsToTheDosNumbers) {
  struct Case {
    uint32_t error;
    int code;
  } cases[] = {
      {ERROR_SUCCESS, 0},
      {ERROR_INVALID_FUNCTION, 1},
      {ERROR_FILE_NOT_FOUND, 2},
      {ERROR_PATH_NOT_FOUND, 3},
      {ERROR_TOO_MANY_OPEN_FILES, 4},
      {ERROR_ACCESS_DENIED, 5},
      {ERROR_INVALID_HANDLE, 6},
      {ERROR_NOT_ENOUGH_MEMORY, 8},
      {ERROR_INVALID_ACCESS, 12},
      {ERROR_OUTOFMEMORY, 8},
      {ERROR_INVALID_DRIVE, 15},
      {ERROR_NOT_SAME_DEVICE, 17},
      {ERROR_NO_MORE_FILES, 18},
      // The disk faults.
      {ERROR_WRITE_PROTECT, 150},
      {ERROR_BAD_UNIT, 151},
      {ERROR_NOT_READY, 152},
      {ERROR_CRC, 154},
      {ERROR_SECTOR_NOT_FOUND, 158},
      {ERROR_WRITE_FAULT, 160},
      {ERROR_READ_FAULT, 161},
      {ERROR_GEN_FAILURE, 162},
      // The name exists.
      {ERROR_FILE_EXISTS, 5},
      {ERROR_ALREADY_EXISTS, 5},
      // The disk took no more.
      {ERROR_HANDLE_DISK_FULL, 101},
      {ERROR_DISK_FULL, 101},
      {ERROR_FILE_TOO_LARGE, 101},
      {ERROR_FILENAME_EXCED_RANGE, 3},
      {ERROR_CANT_RESOLVE_FILENAME, 3},
      // Anything else.
      {ERROR_SHARING_VIOLATION, 162},
      {ERROR_LOCK_VIOLATION, 162},
      {ERROR_INVALID_PARAMETER, 162},
      {ERROR_INVALID_NAME, 162},
      {ERROR_PIPE_BUSY, 162},
      {ERROR_DIRECTORY, 162},
      {0xFFFFFFFF, 162},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosCodeFromWin32Error(c.error), c.code) << c.error;
  }
}

// Every code the Windows build can show: each code a Win32 error gives.
std::set<int> ShownCodes() {
  std::set<int> codes;
  for (uint32_t error = 1; error <= 0xFFFF; ++error) {
    codes.insert(DosCodeFromWin32Error(error));
  }
  return codes;
}

// The codes of the rows of a table in text: the number each row begins with
// after its lead.
std::set<int> TableCodes(const std::string& text, const std::string& lead) {
  std::set<int> codes;
  const std::regex row("^" + lead + "([0-9]+)[ |]");
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, row)) {
      codes.insert(std::stoi(match[1].str()));
    }
  }
  return codes;
}

std::string ReadSource(const std::string& name) {
  std::ifstream in(std::string(MARKCONV_SOURCE_DIR) + "/" + name,
                   std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DosCodeFromWin32ErrorTest, EveryCodeShownIsInTheWindowsTables) {
  const std::set<int> shown = ShownCodes();
  EXPECT_EQ(shown.count(kGeneralFailure), 1u);
  // The read-me of the zip: rows of four spaces, the code, spaces.
  const std::set<int> read_me =
      TableCodes(ReadSource("packaging/windows/README.txt"), "    ");
  // The README's section on Windows: rows of a Markdown table, indented in
  // its list.
  const std::string readme = ReadSource("README.md");
  const size_t windows = readme.find("\n## Windows\n");
  ASSERT_NE(windows, std::string::npos);
  const size_t next = readme.find("\n## ", windows + 1);
  const std::set<int> section =
      TableCodes(readme.substr(windows, next - windows), " *\\| ");
  for (int code : shown) {
    EXPECT_EQ(read_me.count(code), 1u) << code << " not in README.txt";
    EXPECT_EQ(section.count(code), 1u) << code << " not in README.md";
  }
  for (int code : read_me) {
    EXPECT_EQ(shown.count(code), 1u) << code << " in README.txt is never shown";
  }
  for (int code : section) {
    EXPECT_EQ(shown.count(code), 1u) << code << " in README.md is never shown";
  }
}

}  // namespace
