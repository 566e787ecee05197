#ifndef MARKCONV_CONVERTER_BLOCK_READER_H_
#define MARKCONV_CONVERTER_BLOCK_READER_H_

#include <cstddef>

#include "converter/block_job.h"
#include "converter/translation/translation.h"
#include "platform/file_system.h"

// Reads a text file in blocks that each start where a line starts, so that
// each block converts on its own: a block ends behind the last CR in it (and
// its LF), the bytes after it going to the start of the next block, or,
// where those are 255 bytes or more, at its end, the next block starting in
// a line whose rest is dropped. A block that ends with a CR leaves the next
// one right after it, where an LF that comes first is that CR's.
class BlockReader {
 public:
  BlockReader(FileSystem& file_system, FileHandle file);
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  // Reads the next block into job, with as many bytes as the file gives up
  // to BlockJob::kTextSize: sets its text, size, start, last and read_code.
  // The block where the file ends, or its read fails, is the last; call
  // no more after it. The kReadPastText bytes behind the text are zeros.
  void ReadNext(BlockJob& job);

 private:
  FileSystem& file_system_;
  FileHandle file_;
  // The start of the line that the last block ended in, for the next.
  char carried_[kKeptLineBytes] = {};
  size_t carried_size_ = 0;
  LineState next_start_;
};

#endif  // MARKCONV_CONVERTER_BLOCK_READER_H_
