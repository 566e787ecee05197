#ifndef MARKCONV_CONVERTER_CONVERT_BLOCK_H_
#define MARKCONV_CONVERTER_CONVERT_BLOCK_H_

#include "converter/block_job.h"

// Converts the lines of job's text as a reader of the whole file meets them
// there: sets its converted bytes, and whether a Ctrl-Z ended the data. The
// runs of plain lines are translated in place; where the whole block is
// one, it is its own conversion, otherwise the lines go to job.room, those
// that are not plain shaped there and translated in long stretches. The last
// line of the data (the last block, or where a Ctrl-Z ends it) gets its
// CR LF. A block that ends in a line whose rest is dropped (the next one
// starts there) gives the kept bytes of that line without its line end,
// translated: they are all it keeps.
void ConvertBlock(BlockJob& job);

#endif  // MARKCONV_CONVERTER_CONVERT_BLOCK_H_
