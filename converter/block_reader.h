#ifndef MARKCONV_CONVERTER_BLOCK_READER_H_
#define MARKCONV_CONVERTER_BLOCK_READER_H_

#include <cstddef>

#include "converter/conversion_failure.h"
#include "platform/file_system.h"

// Reads a text file in large blocks, for the conversion to take its lines
// from in place. A Ctrl-Z ends the data.
class BlockReader {
 public:
  static constexpr size_t kBlockSize = size_t{1} << 20;
  // Bytes after the unread ones that can be read, though they hold nothing,
  // and rewritten with their own values.
  static constexpr size_t kReadAhead = 64;

  // Where the blocks are read: too large for a small stack (ulimit -s), so
  // the caller gives it a place of its own.
  struct Storage {
    char bytes[kBlockSize + kReadAhead];
  };

  // Reads file into storage; the first failed read is noted in failure.
  BlockReader(FileSystem& file_system, FileHandle file,
              ConversionFailure& failure, Storage& storage);
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  // True when no byte is left, the next byte is a Ctrl-Z, or a file
  // operation of the conversion has failed. Consumes nothing.
  bool AtEnd();

  // The unread bytes of the block in hand, which the caller may change in
  // place, and their count. After AtEnd() is false there is at least one.
  // kReadAhead more bytes behind them can be read and rewritten.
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
  char* const block_;
};

#endif  // MARKCONV_CONVERTER_BLOCK_READER_H_
