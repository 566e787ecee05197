#ifndef MARKCONV_CONVERTER_RUN_H_
#define MARKCONV_CONVERTER_RUN_H_

#include "platform/console.h"
#include "platform/file_system.h"

// Converts every file named on the command line (arguments 1 to count - 1),
// in order, each under its whole name. A name longer than the platform takes
// is passed over without a word, as the platform refuses it.
void RunConversion(int count, const char* const* arguments,
                   FileSystem& file_system, Console& console);

#endif  // MARKCONV_CONVERTER_RUN_H_
