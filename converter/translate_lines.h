#ifndef MARKCONV_CONVERTER_TRANSLATE_LINES_H_
#define MARKCONV_CONVERTER_TRANSLATE_LINES_H_

#include "converter/conversion_failure.h"
#include "platform/file_system.h"

// Reads every line of source, translates it and writes it to output; the
// caller opens and closes both. Every failure is noted in failure. One
// conversion at a time: the blocks it reads and writes through are static.
void TranslateLines(FileSystem& file_system, FileHandle source,
                    FileHandle output, ConversionFailure& failure);

// The processors the process runs on, among which TranslateLines shares the
// translation of a large file; 1, the caller's thread alone, until set.
void TranslateOnProcessors(int processors);

#endif  // MARKCONV_CONVERTER_TRANSLATE_LINES_H_
