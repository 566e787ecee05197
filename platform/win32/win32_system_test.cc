// The console and the process set-up on Windows.

#include <windows.h>

#include <filesystem>
#include <string>

#include "gtest/gtest.h"
#include "platform/dos_codes.h"
#include "platform/system.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/win32_file_system.h"
#include "platform/wtf8/wtf8.h"
#include "testing/support/path_names.h"

namespace {

// Everything in the pipe now, without waiting for more.
std::string Available(HANDLE pipe) {
  DWORD size = 0;
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &size, nullptr)) return "?";
  std::string bytes(size, '\0');
  DWORD got = 0;
  if (size > 0 && !ReadFile(pipe, bytes.data(), size, &got, nullptr)) {
    return "?";
  }
  bytes.resize(got);
  return bytes;
}

// The standard output sent into a pipe while it lives.
class RedirectedOutput {
 public:
  RedirectedOutput() {
    if (!CreatePipe(&read_end_, &write_end_, nullptr, 1 << 16)) {
      ADD_FAILURE() << "no pipe";
      return;
    }
    SetStdHandle(STD_OUTPUT_HANDLE, write_end_);
  }
  ~RedirectedOutput() {
    SetStdHandle(STD_OUTPUT_HANDLE, saved_);
    CloseHandle(write_end_);
    CloseHandle(read_end_);
  }
  RedirectedOutput(const RedirectedOutput&) = delete;
  RedirectedOutput& operator=(const RedirectedOutput&) = delete;

  // What was written since the last look.
  std::string Take() const { return Available(read_end_); }

 private:
  HANDLE saved_ = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE read_end_ = nullptr;
  HANDLE write_end_ = nullptr;
};

TEST(Win32ConsoleTest, WritesEachLineAsItEndsWithCrLf) {
  RedirectedOutput output;
  Win32Console console;
  const std::string odd("a\nb\r\x1a\0c", 7);
  const std::string whole(Win32Console::kMaxWhole, 'x');
  const std::string longer(Win32Console::kMaxWhole + 1, 'y');
  console.WriteLine("File A.TXT Converted.");
  std::string first = output.Take();
  console.WriteLine(odd);
  console.WriteLine(whole);
  console.WriteLine("");
  console.WriteLine(longer);
  std::string rest = output.Take();
  EXPECT_EQ(first, "File A.TXT Converted.\r\n");
  EXPECT_EQ(rest, odd + "\r\n" + whole + "\r\n\r\n" + longer + "\r\n")
      << "the bytes as they are, each line ended by exactly CR LF";
}

// Names as the program holds them: Résumé, Ελλάδα, 日本, one with an
// unpaired surrogate, and a byte that is not WTF-8.
const std::string kNames =
    "File R\xC3\xA9sum\xC3\xA9 "
    "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1 "
    "\xE6\x97\xA5\xE6\x9C\xAC L\xED\xA0\x80 \xFF.TXT Converted.";
const std::string kEmoji = "\xF0\x9F\x98\x80.TXT";

struct CodePageCase {
  UINT code_page;
  std::string names;
};

const CodePageCase kCodePages[] = {
    {437, "File R\x82sum\x82 ????\xEB\xE0 ?? L? ?.TXT Converted.\r\n"},
    {850, "File R\x82sum\x82 ?????? ?? L? ?.TXT Converted.\r\n"},
    {1253, "File R?sum? \xC5\xEB\xEB\xDC\xE4\xE1 ?? L? ?.TXT Converted.\r\n"},
    {932,
     "File R?sum? \x83\xA3\x83\xC9\x83\xC9?\x83\xC2\x83\xBF \x93\xFA\x96\x7B "
     "L? "
     "?.TXT Converted.\r\n"},
    {CP_UTF8,
     "File R\xC3\xA9sum\xC3\xA9 "
     "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1 "
     "\xE6\x97\xA5\xE6\x9C\xAC L? ?.TXT Converted.\r\n"},
};

// Redirected, a line is in the code page of the console's output: with ? for
// what it cannot show, never a look-alike (Ε is no ε).
void ExpectLinesInCodePage(const CodePageCase& c) {
  RedirectedOutput output;
  Win32Console console;
  console.WriteLine(kNames);
  EXPECT_EQ(output.Take(), c.names) << "code page " << c.code_page;
  if (c.code_page == CP_UTF8) {
    console.WriteLine(kEmoji);
    EXPECT_EQ(output.Take(), kEmoji + "\r\n");
  }
}

TEST(Win32ConsoleTest, RedirectedLinesAreInTheConsolesCodePage) {
  const UINT saved = GetConsoleOutputCP();
  if (saved == 0) {
    // No console: the OEM code page.
    for (const CodePageCase& c : kCodePages) {
      if (c.code_page == GetOEMCP()) ExpectLinesInCodePage(c);
    }
    GTEST_SKIP() << "the other code pages need a console (the test runs "
                    "on one under a terminal)";
  }
  for (const CodePageCase& c : kCodePages) {
    if (!SetConsoleOutputCP(c.code_page)) {
      ADD_FAILURE() << "no code page " << c.code_page;
      continue;
    }
    ExpectLinesInCodePage(c);
  }
  SetConsoleOutputCP(saved);
}

TEST(Win32ConsoleDeathTest, WithoutAConsoleTheOemCodePageIsUsed) {
  if (GetOEMCP() != 437) GTEST_SKIP() << "the expected line is in 437";
  const UINT saved = GetConsoleOutputCP();
  EXPECT_EXIT(
      {
        // A code page of the console that the process then no longer has.
        SetConsoleOutputCP(CP_UTF8);
        FreeConsole();
        std::string line;
        {
          RedirectedOutput output;
          Win32Console console;
          console.WriteLine("R\xC3\xA9sum\xC3\xA9");
          line = output.Take();
        }
        ExitProcess(line == "R\x82sum\x82\r\n" ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  if (saved != 0) SetConsoleOutputCP(saved);
}

// The characters of the console's row y, width wide at most.
std::wstring Row(HANDLE screen, SHORT y, size_t width) {
  std::wstring row(width, L'\0');
  DWORD got = 0;
  if (!ReadConsoleOutputCharacterW(
          screen, row.data(), static_cast<DWORD>(width), COORD{0, y}, &got)) {
    return L"(unread)";
  }
  row.resize(got);
  return row;
}

TEST(Win32ConsoleTest, AConsoleShowsTheNamesAsTyped) {
  HANDLE screen =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (screen == INVALID_HANDLE_VALUE) {
    GTEST_SKIP() << "needs a console (the test runs on one under a terminal)";
  }
  const std::wstring shown =
      L"File R\u00E9sum\u00E9 \u0395\u03BB\u03BB\u03AC\u03B4\u03B1 "
      L"\u65E5\u672C "
      L"L\uFFFD \uFFFD.TXT Converted.";
  CONSOLE_SCREEN_BUFFER_INFO info;
  ASSERT_TRUE(GetConsoleScreenBufferInfo(screen, &info));
  ASSERT_GT(static_cast<size_t>(info.dwSize.X), shown.size());
  // Whatever the code page: the console takes UTF-16.
  const UINT saved_code_page = GetConsoleOutputCP();
  SetConsoleOutputCP(437);
  const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, screen);
  {
    Win32Console console;
    console.WriteLine(kNames);
    console.WriteLine(kEmoji);
  }
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
  SetConsoleOutputCP(saved_code_page);
  EXPECT_EQ(Row(screen, 0, shown.size() + 1), shown + L" ")
      << "the line ends at its CR LF";
  EXPECT_EQ(Row(screen, 1, 6), L"\U0001F600.TXT");
  CloseHandle(screen);
}

// The name as the program holds it: the WTF-8 of the wide name.
PathName Wtf8Name(const std::wstring& wide) {
  char text[PathName::kMax];
  size_t length = Wtf8FromWide(wide.data(), wide.size(), text, sizeof text);
  return NameOf(std::string_view(text, length == kNotConverted ? 0 : length));
}

// Runs the console control handlers for event, as Windows does on Ctrl-C,
// Ctrl-Break, the console's closing, logoff or shutdown: on a thread it
// starts in the process at kernelbase.dll's CtrlRoutine.
void RaiseConsoleEvent(DWORD event) {
  using Routine = DWORD(WINAPI*)(void*);
  auto routine = reinterpret_cast<Routine>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernelbase.dll"), "CtrlRoutine")));
  if (routine == nullptr) ExitProcess(200);
  // The event goes in the routine's one pointer-sized parameter.
  routine(reinterpret_cast<void*>(  // NOLINT(performance-no-int-to-ptr)
      static_cast<uintptr_t>(event)));
  ExitProcess(201);
}

bool HasCtrlRoutine() {
  return GetProcAddress(GetModuleHandleA("kernelbase.dll"), "CtrlRoutine") !=
         nullptr;
}

// Each console event and the exit code it ends the program with: Ctrl-C's
// own, or what Windows gives a program the console's closing, logoff or
// shutdown ends.
struct ConsoleEvent {
  DWORD event;
  int exit_code;
};
const ConsoleEvent kConsoleEvents[] = {
    {CTRL_C_EVENT, kInterruptExitCode},
    {CTRL_BREAK_EVENT, kInterruptExitCode},
    {CTRL_CLOSE_EVENT, static_cast<int>(STATUS_CONTROL_C_EXIT)},
    {CTRL_LOGOFF_EVENT, static_cast<int>(STATUS_CONTROL_C_EXIT)},
    {CTRL_SHUTDOWN_EVENT, static_cast<int>(STATUS_CONTROL_C_EXIT)},
};

TEST(SetUpProcessDeathTest, EachConsoleEventEndsTheProgramAtOnce) {
  if (!HasCtrlRoutine()) {
    GTEST_SKIP() << "kernelbase.dll has no CtrlRoutine here";
  }
  for (const ConsoleEvent& c : kConsoleEvents) {
    EXPECT_EXIT(
        {
          SetUpProcess();
          RaiseConsoleEvent(c.event);
        },
        testing::ExitedWithCode(c.exit_code), "^$")
        << "event " << c.event;
  }
}

TEST(SetUpProcessDeathTest, EachConsoleEventRemovesTheNewFileNotYetInPlace) {
  if (!HasCtrlRoutine()) {
    GTEST_SKIP() << "kernelbase.dll has no CtrlRoutine here";
  }
  // The death test runs in a process of its own, started afresh: the names
  // are fixed so that both processes know them. One is beyond the code
  // page. The file is held as a conversion holds it: written and closed,
  // not yet put in place.
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  for (const ConsoleEvent& c : kConsoleEvents) {
    for (const std::filesystem::path& made :
         {folder / "markconv-interrupted.$$$",
          folder / L"markconv-\u0395\u03BB\u03BB\u03AC\u03B4\u03B1.$$$"}) {
      DeleteFileW(made.c_str());
      EXPECT_EXIT(
          {
            SetUpProcess();
            Win32FileSystem file_system;
            FileHandle file = kNoFile;
            size_t written = 0;
            if (file_system.CreateNew(Wtf8Name(made.wstring()), {}, &file) !=
                    kSuccess ||
                file_system.Write(file, "x", 1, &written) != kSuccess ||
                file_system.Close(file) != kSuccess) {
              ExitProcess(202);
            }
            RaiseConsoleEvent(c.event);
          },
          testing::ExitedWithCode(c.exit_code), "^$");
      EXPECT_EQ(GetFileAttributesW(made.c_str()), INVALID_FILE_ATTRIBUTES)
          << "the new file stays after event " << c.event;
      DeleteFileW(made.c_str());
    }
  }
}

TEST(AvailableProcessorsTest, AreThoseTheProcessMayRunOn) {
  DWORD_PTR process = 0, system = 0;
  ASSERT_NE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system), 0);
  ASSERT_NE(process, 0u);
  // The lowest processor alone, as start /affinity 1 gives.
  DWORD_PTR lowest = process & (~process + 1);
  ASSERT_NE(SetProcessAffinityMask(GetCurrentProcess(), lowest), 0);
  EXPECT_EQ(AvailableProcessors(), 1);
  ASSERT_NE(SetProcessAffinityMask(GetCurrentProcess(), process), 0);
  EXPECT_EQ(AvailableProcessors(), __builtin_popcountll(process));
}

}  // namespace
