#ifndef MARKCONV_CONVERTER_TRANSLATE_LINES_H_
#define MARKCONV_CONVERTER_TRANSLATE_LINES_H_

#include "converter/conversion_failure.h"
#include "platform/file_system.h"

// Reads every line of source, translates it and writes it to output; the
// caller opens and closes both. Every failure is noted in failure. One
// conversion at a time: the blocks it reads and writes through are static.
void TranslateLines(FileSystem& file_system, FileHandle source,
                    FileHandle output, ConversionFailure& failure);

#endif  // MARKCONV_CONVERTER_TRANSLATE_LINES_H_
