#ifndef MARKCONV_CONVERTER_LINE_WRITER_H_
#define MARKCONV_CONVERTER_LINE_WRITER_H_

#include <cstddef>

#include "converter/conversion_failure.h"
#include "platform/file_system.h"
#include "shortstring/short_string.h"

// Writes lines to a file, each followed by CR LF, in large blocks.
//
// Once a file operation of the conversion has failed, no more lines are taken.
// After a failed or short write nothing more is written: the file keeps what
// the disk took, a prefix of the lines handed over.
class LineWriter {
 public:
  static constexpr size_t kBlockSize = size_t{64} * 1024;

  // Writes to file; the first failed write is noted in failure.
  LineWriter(FileSystem& file_system, FileHandle file,
             ConversionFailure& failure);
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  void WriteLine(const ShortString& line);

  // Writes size bytes that already are whole lines with their CR LF.
  void WriteLines(const char* data, size_t size);

  // Writes out the block under way; called before the file is closed.
  void Flush();

 private:
  // Writes size bytes at data straight to the file.
  void WriteOut(const char* data, size_t size);

  FileSystem& file_system_;
  FileHandle file_;
  ConversionFailure& failure_;
  size_t used_ = 0;
  char block_[kBlockSize];
};

#endif  // MARKCONV_CONVERTER_LINE_WRITER_H_
