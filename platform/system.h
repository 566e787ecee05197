#ifndef MARKCONV_PLATFORM_SYSTEM_H_
#define MARKCONV_PLATFORM_SYSTEM_H_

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

// The platform's files.
FileSystem& SystemFileSystem();

// The standard output.
Console& SystemConsole();

#endif  // MARKCONV_PLATFORM_SYSTEM_H_
