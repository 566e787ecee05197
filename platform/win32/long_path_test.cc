#include "platform/win32/long_path.h"

#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "platform/dos_codes.h"
#include "testing/support/scratch_directory.h"

namespace {

// With the current directory a scratch folder on drive C:, so that relative
// and drive-relative names have a known full path.
class LongPathFormTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t saved[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, saved), 0u);
    saved_ = saved;
    ASSERT_TRUE(SetCurrentDirectoryW(
        std::filesystem::path(dir_.path()).wstring().c_str()));
    wchar_t current[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
    current_ = current;
    ASSERT_EQ(current_.substr(0, 3), L"C:\\") << "the scratch folder's drive";
  }
  void TearDown() override { SetCurrentDirectoryW(saved_.c_str()); }

  ScratchDirectory dir_;
  std::wstring saved_;
  std::wstring current_;
};

std::string Narrow(const std::wstring& wide) {
  return std::filesystem::path(wide.substr(0, 300)).string();
}

// The form of name, or the code of its failure.
std::wstring Form(const std::wstring& name) {
  struct Room {
    wchar_t units[kLongPathRoom];
  };
  auto path = std::make_unique<Room>();
  int code = LongPathForm(name.c_str(), path->units);
  if (code != kSuccess) return L"code " + std::to_wstring(code);
  return path->units;
}

TEST_F(LongPathFormTest, LongNamesTakeTheLiteralFormOfTheirFullPath) {
  // Three folders of 120 characters: 362 with their separators.
  const std::wstring a(120, L'a'), b(120, L'b'), c(120, L'c');
  const std::wstring parts = a + L"\\" + b + L"\\" + c;
  const std::wstring here = L"\\\\?\\" + current_ + L"\\" + parts + L"\\X.TXT";
  const std::wstring on_c = L"\\\\?\\C:\\" + parts + L"\\X.TXT";
  const std::wstring shared =
      L"\\\\?\\UNC\\server\\share\\" + parts + L"\\X.TXT";
  std::wstring dots;
  for (int i = 0; i < 150; ++i) dots += L".\\";
  struct Case {
    std::wstring name;
    std::wstring form;
  } cases[] = {
      // Relative, with either separator, and with . and .. parts.
      {parts + L"\\X.TXT", here},
      {a + L"/" + b + L"/" + c + L"/X.TXT", here},
      {L".\\" + parts + L"\\.\\sub\\..\\X.TXT", here},
      {parts + L"\\..\\" + c + L"\\X.TXT", here},
      // Absolute, rooted on the current drive, and drive-relative.
      {L"C:\\" + parts + L"\\X.TXT", on_c},
      {L"C:/" + parts + L"/X.TXT", on_c},
      {L"\\" + parts + L"\\X.TXT", on_c},
      {L"C:" + parts + L"\\X.TXT", here},
      // A share.
      {L"\\\\server\\share\\" + parts + L"\\X.TXT", shared},
      {L"//server/share/" + parts + L"/./X.TXT", shared},
      // Long only until its . parts are resolved.
      {dots + L"X.TXT", L"\\\\?\\" + current_ + L"\\X.TXT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Form(c.name), c.form) << Narrow(c.name);
  }
}

TEST_F(LongPathFormTest, OtherNamesGoAsTheyAre) {
  const std::wstring parts =
      std::wstring(150, L'p') + L"\\" + std::wstring(150, L'q') + L"\\X.TXT";
  const std::wstring names[] = {
      // Short, whatever they hold: Windows resolves them itself.
      L"X.TXT",
      L"sub/../X.TXT",
      L"C:X.TXT",
      L"\\\\server\\share\\X.TXT",
      L"NUL",
      // Already literal, .. parts included: nothing is resolved.
      L"\\\\?\\C:\\" + parts,
      L"\\\\?\\C:\\" + parts + L"\\..\\Y.TXT",
      L"\\\\?\\UNC\\server\\share\\" + parts,
      L"\\\\?\\C:\\X.TXT",
      // A device.
      L"\\\\.\\pipe\\" + parts,
  };
  for (const std::wstring& name : names) {
    EXPECT_EQ(Form(name), name) << Narrow(name);
  }
}

TEST_F(LongPathFormTest, TheLimitIsAFullPathOfMaxPathCharacters) {
  // Relative names whose full path has 259 and 260 characters.
  const size_t short_length = MAX_PATH - 1 - current_.size() - 1;
  const std::wstring shorter(short_length, L'n');
  const std::wstring longer(short_length + 1, L'n');
  EXPECT_EQ(Form(shorter), shorter);
  EXPECT_EQ(Form(longer), L"\\\\?\\" + current_ + L"\\" + longer);
}

TEST_F(LongPathFormTest, AFormLongerThanTheWideCallsTakeIsRefusedWith3) {
  // Forms of exactly the longest length, and one unit longer.
  const size_t longest = kLongestPath;
  const std::wstring on_drive(longest - 4 - 3, L'd');
  EXPECT_EQ(Form(L"C:\\" + on_drive).size(), longest);
  EXPECT_EQ(Form(L"C:\\" + on_drive + L"d"), L"code 3");
  const std::wstring on_share(longest - 7 - 11, L's');
  EXPECT_EQ(Form(L"\\\\server\\sh\\" + on_share).size(), longest);
  EXPECT_EQ(Form(L"\\\\server\\sh\\" + on_share + L"s"), L"code 3");
  const std::wstring literal = L"\\\\?\\C:\\" + on_drive;
  EXPECT_EQ(Form(literal), literal);
  EXPECT_EQ(Form(literal + L"d"), L"code 3");
}

}  // namespace
