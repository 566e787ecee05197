#ifndef MARKCONV_PLATFORM_SYSTEM_H_
#define MARKCONV_PLATFORM_SYSTEM_H_

#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/file_system.h"

// The services of the platform the program is built for; the build picks
// their implementation.

// The exit code after a keyboard interrupt.
inline constexpr int kInterruptExitCode = 255;

// Makes the process ready to convert: a keyboard interrupt ends it at once
// with exit code 255 (kInterruptExitCode), removing first the file that
// SystemFileSystem() made with CreateNew and has not yet renamed or removed,
// and nothing else stops it in the middle of a file.
void SetUpProcess();

// A character of the arguments the program's entry point receives: a byte,
// or on Windows a UTF-16 unit, as wmain receives them, since Windows keeps
// names in UTF-16.
#if defined(_WIN32)
using ArgumentChar = wchar_t;
#else
using ArgumentChar = char;
#endif

// The command line of the count arguments the entry point received, the
// program's name first.
const CommandLine& SystemCommandLine(int count,
                                     const ArgumentChar* const* arguments);

// The platform's files. The program's own file is never opened for reading,
// whatever name leads to it, so it is passed over as a file that cannot be
// opened is.
FileSystem& SystemFileSystem();

// The standard output.
Console& SystemConsole();

// The processors this process may keep busy: those its affinity lets it run
// on, no more than its CPU quota grants where the system sets one (Linux
// control groups); at least 1.
int AvailableProcessors();

#endif  // MARKCONV_PLATFORM_SYSTEM_H_
