#include "platform/system.h"

#include <windows.h>

#include "platform/win32/interrupt.h"
#include "platform/win32/wide_command_line.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/win32_file_system.h"

// Asks the mingw-w64 C runtime to expand wildcards in the arguments, as
// Windows users expect of a console program: `markconv *.TXT` converts each
// matching file, whatever the case of its name, and a pattern that matches
// nothing stays as typed. The wide start-up code behind wmain expands them
// in UTF-16, so that every name matches. It lives beside SetUpProcess, which
// the entry point calls, so that it is always linked.
extern "C" int _dowildcard;
int _dowildcard = -1;

void SetUpProcess() {
  // Ctrl-C and Ctrl-Break end the program at once: nothing is printed,
  // flushed or closed, and only the new file of the conversion under way is
  // removed.
  EndOnInterrupt();
  // A drive that is not ready or a missing disk fails the call with its code
  // instead of stopping the program at a dialog box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

const CommandLine& SystemCommandLine(int count,
                                     const ArgumentChar* const* arguments) {
  static WideCommandLine command_line(count, arguments);
  return command_line;
}

FileSystem& SystemFileSystem() {
  static Win32FileSystem file_system;
  return file_system;
}

Console& SystemConsole() {
  static Win32Console console;
  return console;
}
