#include "platform/win32/interrupt.h"

#include <windows.h>

#include <cwchar>

#include "platform/system.h"

namespace {

// The handler's thread and the program's take turns through the lock; the
// handler never lets it go, as it ends the process.
SRWLOCK lock = SRWLOCK_INIT;
bool have_new_file = false;
PathName new_file;
// The same name as the wide calls take it, formed beforehand: the handler
// only deletes.
wchar_t new_file_path[kLongPathRoom];

BOOL WINAPI OnInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  AcquireSRWLockExclusive(&lock);
  // Opened with FILE_SHARE_DELETE: the file goes as its handle closes with
  // the process.
  if (have_new_file) DeleteFileW(new_file_path);
  TerminateProcess(GetCurrentProcess(), kInterruptExitCode);
  return TRUE;
}

}  // namespace

void EndOnInterrupt() { SetConsoleCtrlHandler(OnInterrupt, TRUE); }

InterruptsHeld::InterruptsHeld() { AcquireSRWLockExclusive(&lock); }

InterruptsHeld::~InterruptsHeld() { ReleaseSRWLockExclusive(&lock); }

void RemoveOnInterrupt(const PathName& name, const WideName& path) {
  new_file = name;
  std::wmemcpy(new_file_path, path.get(), std::wcslen(path.get()) + 1);
  have_new_file = true;
}

void KeepOnInterrupt(const PathName& name) {
  if (have_new_file && new_file == name) have_new_file = false;
}
