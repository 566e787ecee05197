#include "platform/system.h"

#include <windows.h>

#include "platform/win32/cpu_rate.h"
#include "platform/win32/expanded_arguments.h"
#include "platform/win32/interrupt.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide_command_line.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/win32_file_system.h"

void SetUpProcess() {
  // Ctrl-C, Ctrl-Break and the console's closing, logoff and shutdown end
  // the program at once: nothing is printed, flushed or closed, and only the
  // new file of the conversion under way is removed.
  EndOnInterrupt();
  // A drive that is not ready or a missing disk fails the call with its code
  // instead of stopping the program at a dialog box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

const CommandLine& SystemCommandLine(int count,
                                     const ArgumentChar* const* arguments) {
  // The C runtime expands no pattern (the default of mingw-w64): each is
  // expanded once, here, quoted or not.
  static const ExpandedArguments expanded(count, arguments);
  static WideCommandLine command_line(expanded.count(), expanded.get());
  return command_line;
}

namespace {

// The path of the program's own file, or an empty one where Windows cannot
// tell it whole.
const wchar_t* ProgramPath() {
  static wchar_t path[kLongPathRoom];
  DWORD length = GetModuleFileNameW(nullptr, path, kLongPathRoom);
  if (length == 0 || length >= kLongPathRoom) path[0] = L'\0';
  return path;
}

}  // namespace

FileSystem& SystemFileSystem() {
  // The program never converts its own file, whatever name leads to it.
  static Win32FileSystem file_system(ProgramPath());
  return file_system;
}

Console& SystemConsole() {
  static Win32Console console;
  return console;
}

namespace {

// The processors the CPU rate of the job that holds the process grants, or
// 0 where it is in none that caps it.
int JobProcessors() {
  JOBOBJECT_CPU_RATE_CONTROL_INFORMATION rate{};
  if (QueryInformationJobObject(nullptr, JobObjectCpuRateControlInformation,
                                &rate, sizeof rate, nullptr) == 0) {
    return 0;
  }
  return ProcessorsOfCpuRate(
      rate.ControlFlags, rate.CpuRate,
      static_cast<int>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS)));
}

}  // namespace

int AvailableProcessors() {
  // A process given some processors (start /affinity, a job object) runs on
  // those alone; the masks cover the processor group it runs in.
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == 0 ||
      process == 0) {
    return 1;
  }
  int count = 0;
  for (; process != 0; process &= process - 1) ++count;
  // A job's cap on the CPU rate (docker --cpus) lets the process keep busy
  // no more processors than it grants: the threads beyond them would only
  // wait for their turn.
  const int granted = JobProcessors();
  return granted > 0 && granted < count ? granted : count;
}
