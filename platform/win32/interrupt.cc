#include "platform/win32/interrupt.h"

#include <windows.h>

#include "platform/c_name.h"
#include "platform/system.h"

namespace {

// The handler's thread and the program's take turns through the lock; the
// handler never lets it go, as it ends the process.
SRWLOCK lock = SRWLOCK_INIT;
bool have_new_file = false;
PathName new_file;

BOOL WINAPI OnInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  AcquireSRWLockExclusive(&lock);
  // Opened with FILE_SHARE_DELETE: the file goes as its handle closes with
  // the process.
  if (have_new_file) DeleteFileA(CName(new_file).get());
  TerminateProcess(GetCurrentProcess(), kInterruptExitCode);
  return TRUE;
}

}  // namespace

void EndOnInterrupt() { SetConsoleCtrlHandler(OnInterrupt, TRUE); }

InterruptsHeld::InterruptsHeld() { AcquireSRWLockExclusive(&lock); }

InterruptsHeld::~InterruptsHeld() { ReleaseSRWLockExclusive(&lock); }

void RemoveOnInterrupt(const PathName& name) {
  new_file = name;
  have_new_file = true;
}

void KeepOnInterrupt(const PathName& name) {
  if (have_new_file && new_file == name) have_new_file = false;
}
