#include "platform/win32/interrupt.h"

#include <windows.h>

#include "platform/system.h"

namespace {

// The handler's thread and the program's take turns through the lock; the
// handler never lets it go, as it ends the process.
SRWLOCK lock = SRWLOCK_INIT;
HANDLE new_file = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  UINT exit_code = 0;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      exit_code = kInterruptExitCode;
      break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      exit_code = STATUS_CONTROL_C_EXIT;
      break;
    default:
      return FALSE;
  }
  AcquireSRWLockExclusive(&lock);
  if (new_file != nullptr) {
    // Through the program's own handle, which no reader shares: the removal
    // cannot be refused, and the name goes as the handle closes, before the
    // process ends.
    FILE_DISPOSITION_INFO disposition = {TRUE};
    SetFileInformationByHandle(new_file, FileDispositionInfo, &disposition,
                               sizeof disposition);
    CloseHandle(new_file);
  }
  TerminateProcess(GetCurrentProcess(), exit_code);
  return TRUE;
}

}  // namespace

void EndOnInterrupt() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

InterruptsHeld::InterruptsHeld() { AcquireSRWLockExclusive(&lock); }

InterruptsHeld::~InterruptsHeld() { ReleaseSRWLockExclusive(&lock); }

void RemoveOnInterrupt(void* file) { new_file = file; }

void KeepOnInterrupt(void* file) {
  if (new_file == file) new_file = nullptr;
}
