/*
 * Checks the count, the conversion and the length limit on arrays laid out as wmain receives them,
 * where Name(0) reads the second entry.
 */
#include "platform/win32/wide_command_line.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

TEST(WideCommandLineTest, CountsTheArgumentsAfterTheProgramsName) {
  const wchar_t* arguments[] = {L"markconv", L"A.TXT", L"B.TXT", nullptr};
  EXPECT_EQ(WideCommandLine(3, arguments).Count(), 2);
  EXPECT_EQ(WideCommandLine(1, arguments).Count(), 0);
  // Without even the program's name the count stays 0 instead of falling to -1.
  EXPECT_EQ(WideCommandLine(0, arguments).Count(), 0);
}

TEST(WideCommandLineTest, EachNameIsTheWtf8OfItsArgument) {
  const wchar_t lone[] = {L'L', 0xD800, L'.', L'T', L'X', L'T', 0};
  struct Case {
    const wchar_t* argument;
    std::string name;
  } cases[] = {
      {L"REPORT.TXT", "REPORT.TXT"},
      {L"sub\\R\u00E9sum\u00E9.TXT", "sub\\R\xC3\xA9sum\xC3\xA9.TXT"},
      {L"\u0395\u03BB\u03BB\u03AC\u03B4\u03B1.TXT",
       "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1.TXT"},
      {L"\u65E5\u672C.TXT", "\xE6\x97\xA5\xE6\x9C\xAC.TXT"},
      {L"\U0001F600.TXT", "\xF0\x9F\x98\x80.TXT"},
      {lone, "L\xED\xA0\x80.TXT"},
      {L"", ""},
  };
  for (const Case& c : cases) {
    const wchar_t* arguments[] = {L"markconv", c.argument};
    PathName name;
    ASSERT_TRUE(WideCommandLine(2, arguments).Name(0, &name)) << c.name;
    EXPECT_EQ(name.view(), c.name);
  }
}

TEST(WideCommandLineTest, NamesUpToThePathNamesBytesAreTakenWhole) {
  const size_t longest = PathName::kMax;
  // The most three-byte characters that fit: were the limit 10, three of them would take 9 bytes
  // and one b would fill it.
  std::wstring cjk;
  while ((cjk.size() + 1) * 3 <= longest) cjk += L'\u65E5';
  // Each emoji is two units and four bytes, so size() / 2 counts characters and size() * 2 counts
  // bytes.
  std::wstring emoji;
  while ((emoji.size() / 2 + 1) * 4 <= longest) emoji += L"\U0001F600";
  struct Case {
    std::wstring argument;
    // The WTF-8 length expected, or 0 where the name must be refused.
    size_t bytes;
  } cases[] = {
      {std::wstring(longest, L'a'), longest},
      {std::wstring(longest + 1, L'a'), 0},
      {cjk + std::wstring(longest - cjk.size() * 3, L'b'), longest},
      {cjk + std::wstring(longest - cjk.size() * 3 + 1, L'b'), 0},
      {emoji + std::wstring(longest - emoji.size() * 2, L'c'), longest},
      // Fewer units than a PathName has bytes, but more bytes.
      {emoji + std::wstring(longest - emoji.size() * 2 + 1, L'c'), 0},
      {cjk + L"\u00E9", 0},
  };
  for (const Case& c : cases) {
    const wchar_t* arguments[] = {L"markconv", c.argument.c_str()};
    // A refused name must leave the old value, whose length is the 9 below.
    PathName name("unchanged");
    bool taken = WideCommandLine(2, arguments).Name(0, &name);
    EXPECT_EQ(taken, c.bytes > 0) << c.argument.size() << " units";
    EXPECT_EQ(name.length(), taken ? static_cast<int>(c.bytes) : 9);
    if (!taken) {
      EXPECT_EQ(name.view(), "unchanged");
    }
  }
}

}  // namespace
