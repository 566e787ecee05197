#ifndef MARKCONV_CONVERTER_LINE_READER_H_
#define MARKCONV_CONVERTER_LINE_READER_H_

#include <cstddef>

#include "converter/conversion_failure.h"
#include "platform/file_system.h"
#include "shortstring/short_string.h"

// Reads the lines of a text file, in large blocks.
//
// A line is the bytes up to the next carriage return or Ctrl-Z, at most 255
// of them; the rest of the line is skipped up to and including its carriage
// return and a line feed right after it. A Ctrl-Z ends the data. Every other
// byte, a line feed that follows no carriage return too, belongs to a line.
class LineReader {
 public:
  static constexpr size_t kBlockSize = size_t{256} * 1024;
  // Bytes after the unread ones that can be read, though they hold nothing.
  static constexpr size_t kReadAhead = 64;

  // Reads file; the first failed read is noted in failure.
  LineReader(FileSystem& file_system, FileHandle file,
             ConversionFailure& failure);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // True when no byte is left, the next byte is a Ctrl-Z, or a file
  // operation of the conversion has failed. Consumes nothing.
  bool AtEnd();

  // Reads the next line into *line.
  void ReadLine(ShortString* line);

  // The unread bytes of the block in hand, which the caller may change in
  // place, and their count. After AtEnd() is false there is at least one.
  // kReadAhead more bytes behind them can be read.
  char* unread() { return block_ + position_; }
  size_t unread_size() const { return end_ - position_; }

  // Takes count of the unread bytes as read.
  void Consume(size_t count) { position_ += count; }

 private:
  // Makes at least one byte available; false at the end or on a failure.
  bool Available();

  FileSystem& file_system_;
  FileHandle file_;
  ConversionFailure& failure_;
  bool exhausted_ = false;
  size_t position_ = 0;
  size_t end_ = 0;
  char block_[kBlockSize + kReadAhead];
};

#endif  // MARKCONV_CONVERTER_LINE_READER_H_
