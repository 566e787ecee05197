#ifndef MARKCONV_CONVERTER_TRANSLATE_LINES_H_
#define MARKCONV_CONVERTER_TRANSLATE_LINES_H_

#include "converter/block_pipeline.h"
#include "converter/conversion_failure.h"
#include "platform/file_system.h"

// Reads every line of source, translates it and writes it to output; the
// caller opens and closes both. Every failure is noted in failure. A large
// file is converted on as many as `processors` threads (BlockPipeline), the
// caller's among them; 1 keeps it on the caller's thread alone. One
// conversion at a time: the blocks it reads and writes through are static.
void TranslateLines(FileSystem& file_system, FileHandle source,
                    FileHandle output, ConversionFailure& failure,
                    int processors = 1, PipelineHook* hook = nullptr);

#endif  // MARKCONV_CONVERTER_TRANSLATE_LINES_H_
