/*
 * Runs one BlockPipeline over the two open files and hands its result to failure.
 */
#include "converter/translate_lines.h"

void TranslateLines(FileSystem& file_system, FileHandle source,
                    FileHandle output, ConversionFailure& failure,
                    int processors, PipelineHook* hook) {
  // After an earlier failure nothing is read or written.
  if (failure.failed()) return;
  BlockPipeline pipeline(file_system, source, output, processors, hook);
  failure.Note(pipeline.Run());
}
