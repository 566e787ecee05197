#ifndef MARKCONV_CONVERTER_RUN_H_
#define MARKCONV_CONVERTER_RUN_H_

#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/file_system.h"

// Converts every file named on the command line, in order, each under its
// whole name. A name longer than the platform takes is passed over without a
// word, as the platform refuses it. A large file's lines are converted on as
// many as `processors` threads.
void RunConversion(const CommandLine& command_line, FileSystem& file_system,
                   Console& console, int processors = 1);

#endif  // MARKCONV_CONVERTER_RUN_H_
