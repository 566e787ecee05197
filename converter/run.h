#ifndef MARKCONV_CONVERTER_RUN_H_
#define MARKCONV_CONVERTER_RUN_H_

#include "platform/console.h"
#include "platform/file_system.h"

// Converts every file named on the command line (arguments 1 to count - 1),
// in order, each name cut to its first 79 bytes.
void RunConversion(int count, const char* const* arguments,
                   FileSystem& file_system, Console& console);

#endif  // MARKCONV_CONVERTER_RUN_H_
