// Sends a console event to a program the way Windows does: a thread started
// in its process at kernelbase.dll's CtrlRoutine, with the event as its
// parameter. (kernelbase.dll lies at the same address in every process.)
//
//   console_event EVENT WAIT PROGRAM ARGUMENTS...
//
// Starts PROGRAM with the ARGUMENTS (none holding a space or a quote), with
// this program's standard streams, waits until the file WAIT exists, sends
// EVENT (0 Ctrl-C, 1 Ctrl-Break, 2 close, 5 logoff, 6 shutdown) and prints to
// the standard error "exit N", N the program's exit code. Exits 1 when the
// program ended before WAIT appeared.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fputs("usage: console_event EVENT WAIT PROGRAM ARGUMENTS...\n",
               stderr);
    return 2;
  }
  const DWORD event = static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10));
  const wchar_t* wait = argv[2];
  std::wstring command_line;
  for (int index = 3; index < argc; ++index) {
    if (index > 3) command_line += L' ';
    command_line += argv[index];
  }
  auto* routine =
      reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
  if (routine == nullptr) return 2;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(argv[3], command_line.data(), nullptr, nullptr, TRUE, 0,
                      nullptr, nullptr, &startup, &process)) {
    return 2;
  }
  bool ended = false;
  while (GetFileAttributesW(wait) == INVALID_FILE_ATTRIBUTES) {
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
      ended = true;
      break;
    }
  }
  if (!ended) {
    HANDLE thread = CreateRemoteThread(
        process.hProcess, nullptr, 0, routine,
        reinterpret_cast<void*>(  // NOLINT(performance-no-int-to-ptr)
            static_cast<uintptr_t>(event)),
        0, nullptr);
    if (thread != nullptr) CloseHandle(thread);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  std::fprintf(stderr, "exit %u\n", static_cast<unsigned>(code));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ended ? 1 : 0;
}
