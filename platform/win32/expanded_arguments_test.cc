#include "platform/win32/expanded_arguments.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/support/scratch_directory.h"

namespace {

using Names = std::vector<std::wstring>;

// The arguments after the program's name once expanded.
Names Expand(const Names& given) {
  std::vector<const wchar_t*> arguments = {L"markconv"};
  for (const std::wstring& argument : given) {
    arguments.push_back(argument.c_str());
  }
  ExpandedArguments expanded(static_cast<int>(arguments.size()),
                             arguments.data());
  EXPECT_STREQ(expanded.get()[0], L"markconv");
  return Names(expanded.get() + 1, expanded.get() + expanded.count());
}

// The same names, in the order of their bytes: the folder gives its own.
Names Sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

// A folder with a space in its name, holding files of every case, a folder
// whose name matches the patterns, and a file of a long name.
class ExpandedArgumentsTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::path(scratch_.path()).wstring() + L"\\My Templates";
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
    for (const wchar_t* name :
         {L"A.TXT", L"b.txt", L"C.Txt", L"D.DOC", L"NOTES.TXTA"}) {
      HANDLE file = CreateFileW((folder_ + L"\\" + name).c_str(), GENERIC_WRITE,
                                0, nullptr, CREATE_NEW, 0, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      CloseHandle(file);
    }
    ASSERT_TRUE(CreateDirectoryW((folder_ + L"\\SUB.TXT").c_str(), nullptr));
  }

  ScratchDirectory scratch_;
  std::wstring folder_;
};

TEST_F(ExpandedArgumentsTest, APatternGivesTheFilesItMatchesInAnyCase) {
  const std::wstring& f = folder_;
  // Only the files: SUB.TXT is a folder. NOTES.TXTA has a short name
  // NOTES~1.TXT where the volume keeps short names, which *.TXT matches.
  Names txt = {f + L"\\A.TXT", f + L"\\C.Txt", f + L"\\b.txt"};
  wchar_t short_name[MAX_PATH];
  DWORD length =
      GetShortPathNameW((f + L"\\NOTES.TXTA").c_str(), short_name, MAX_PATH);
  const std::wstring shortened(short_name, length);
  if (length > 0 && shortened.size() > 4 &&
      shortened.substr(shortened.size() - 4) == L".TXT") {
    txt.push_back(f + L"\\NOTES.TXTA");
  }
  EXPECT_EQ(Sorted(Expand({f + L"\\*.TXT"})), Sorted(txt));
  EXPECT_EQ(Sorted(Expand({f + L"\\*.txt"})), Sorted(txt));
  // Either separator, ? for one character; the folder part as typed.
  EXPECT_EQ(Expand({f + L"/?.DOC"}), Names{f + L"/D.DOC"});
  EXPECT_EQ(Expand({f + L"\\..\\My Templates\\?.doc"}),
            Names{f + L"\\..\\My Templates\\D.DOC"});
}

TEST_F(ExpandedArgumentsTest, WhatMatchesNoFileStaysAsTyped) {
  const std::wstring& f = folder_;
  const Names kept = {
      f + L"\\NONE*.TXT",  // no file
      f + L"\\SUB.T?T",    // only a folder
      f + L"\\*\\A.TXT",   // a pattern in the folder part
      f + L"\\A.TXT",      // no pattern, a file
      f + L"\\MISSING",    // no pattern, no file
      L"",
  };
  for (const std::wstring& argument : kept) {
    EXPECT_EQ(Expand({argument}), Names{argument});
  }
}

TEST_F(ExpandedArgumentsTest, EachArgumentKeepsItsPlace) {
  const std::wstring& f = folder_;
  const std::wstring pattern = f + L"\\*.DOC";
  const wchar_t* given[] = {L"mark*conv", L"FIRST", pattern.c_str(), L"NONE*",
                            L"LAST"};
  ExpandedArguments expanded(5, given);
  ASSERT_EQ(expanded.count(), 5);
  EXPECT_STREQ(expanded.get()[0], L"mark*conv") << "the program's name";
  EXPECT_STREQ(expanded.get()[1], L"FIRST");
  EXPECT_EQ(expanded.get()[2], f + L"\\D.DOC");
  EXPECT_STREQ(expanded.get()[3], L"NONE*");
  EXPECT_STREQ(expanded.get()[4], L"LAST");
}

TEST_F(ExpandedArgumentsTest, ADriveRelativePatternKeepsItsDrive) {
  wchar_t saved[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, saved), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(folder_.c_str()));
  const std::wstring drive = folder_.substr(0, 2);
  Names expanded = Expand({drive + L"?.DOC"});
  SetCurrentDirectoryW(saved);
  EXPECT_EQ(expanded, Names{drive + L"D.DOC"});
}

TEST_F(ExpandedArgumentsTest, APatternInALongPathIsExpanded) {
  // Past MAX_PATH, counted whole.
  std::wstring deep = folder_;
  for (int level = 0; level < 8; ++level) {
    deep += L"\\" + std::wstring(40, static_cast<wchar_t>(L'a' + level));
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr));
  }
  HANDLE file = CreateFileW((L"\\\\?\\" + deep + L"\\DEEP.TXT").c_str(),
                            GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_EQ(Expand({deep + L"\\*.TXT"}), Names{deep + L"\\DEEP.TXT"});
}

}  // namespace
