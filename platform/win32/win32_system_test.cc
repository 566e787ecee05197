// The console and the process set-up on Windows.

#include <windows.h>

#include <filesystem>
#include <string>

#include "gtest/gtest.h"
#include "platform/dos_codes.h"
#include "platform/system.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/win32_file_system.h"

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

TEST(Win32ConsoleTest, WritesEachLineAsItEndsWithCrLf) {
  HANDLE read_end, write_end;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 1 << 16));
  HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, write_end);
  Win32Console console;
  const std::string odd("a\nb\r\x1a\0c", 7);
  const std::string whole(Win32Console::kMaxWhole, 'x');
  const std::string longer(Win32Console::kMaxWhole + 1, 'y');
  console.WriteLine("File A.TXT Converted.");
  std::string first = Available(read_end);
  console.WriteLine(odd);
  console.WriteLine(whole);
  console.WriteLine("");
  console.WriteLine(longer);
  std::string rest = Available(read_end);
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
  CloseHandle(write_end);
  CloseHandle(read_end);
  EXPECT_EQ(first, "File A.TXT Converted.\r\n");
  EXPECT_EQ(rest, odd + "\r\n" + whole + "\r\n\r\n" + longer + "\r\n")
      << "the bytes as they are, each line ended by exactly CR LF";
}

// Runs the console control handlers for event, as Windows does on Ctrl-C or
// Ctrl-Break in the console; kernelbase.dll's CtrlRoutine is that routine.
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

TEST(SetUpProcessDeathTest, CtrlCAndCtrlBreakEndTheProgramWith255) {
  if (GetProcAddress(GetModuleHandleA("kernelbase.dll"), "CtrlRoutine") ==
      nullptr) {
    GTEST_SKIP() << "kernelbase.dll has no CtrlRoutine here";
  }
  for (DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT}) {
    EXPECT_EXIT(
        {
          SetUpProcess();
          RaiseConsoleEvent(event);
        },
        testing::ExitedWithCode(kInterruptExitCode), "^$")
        << "event " << event;
  }
}

TEST(SetUpProcessDeathTest, CtrlCRemovesTheNewFileNotYetPutInPlace) {
  if (GetProcAddress(GetModuleHandleA("kernelbase.dll"), "CtrlRoutine") ==
      nullptr) {
    GTEST_SKIP() << "kernelbase.dll has no CtrlRoutine here";
  }
  // The death test runs in a process of its own, started afresh: the name
  // is fixed so that both processes know it.
  const std::string made =
      (std::filesystem::temp_directory_path() / "markconv-interrupted.$$$")
          .string();
  DeleteFileA(made.c_str());
  EXPECT_EXIT(
      {
        SetUpProcess();
        Win32FileSystem file_system;
        FileHandle file = kNoFile;
        size_t written = 0;
        if (file_system.CreateNew(PathName(made), &file) != kSuccess ||
            file_system.Write(file, "x", 1, &written) != kSuccess) {
          ExitProcess(202);
        }
        RaiseConsoleEvent(CTRL_C_EVENT);
      },
      testing::ExitedWithCode(kInterruptExitCode), "^$");
  EXPECT_EQ(GetFileAttributesA(made.c_str()), INVALID_FILE_ATTRIBUTES)
      << "the new file stays";
  DeleteFileA(made.c_str());
}

TEST(SetUpProcessDeathTest, OtherConsoleEventsKeepTheirUsualHandling) {
  if (GetProcAddress(GetModuleHandleA("kernelbase.dll"), "CtrlRoutine") ==
      nullptr) {
    GTEST_SKIP() << "kernelbase.dll has no CtrlRoutine here";
  }
  EXPECT_EXIT(
      {
        SetUpProcess();
        RaiseConsoleEvent(CTRL_CLOSE_EVENT);
      },
      [](int code) { return code != kInterruptExitCode; }, "");
}

}  // namespace
