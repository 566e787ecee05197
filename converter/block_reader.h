#ifndef MARKCONV_CONVERTER_BLOCK_READER_H_
#define MARKCONV_CONVERTER_BLOCK_READER_H_

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

#include "converter/conversion_failure.h"
#include "platform/file_system.h"

// Reads a text file in large blocks, for the conversion to take its lines
// from in place. A Ctrl-Z ends the data. A large file can be read ahead: a
// thread of its own reads the next block while the caller takes the lines of
// the one in hand, two blocks taking turns.
class BlockReader {
 public:
  static constexpr size_t kBlockSize = size_t{1} << 20;
  // Bytes after the unread ones that can be read, though they hold nothing,
  // and rewritten with their own values.
  static constexpr size_t kReadAhead = 64;

  // Where the blocks are read: too large for a small stack (ulimit -s), so
  // the caller gives it a place of its own. The second block is touched only
  // when reading ahead.
  struct Storage {
    char bytes[2][kBlockSize + kReadAhead];
  };

  // Reads file into storage; the first failed read is noted in failure, when
  // the caller comes to the block it failed in.
  BlockReader(FileSystem& file_system, FileHandle file,
              ConversionFailure& failure, Storage& storage);
  // Waits for a read under way.
  ~BlockReader();
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  // From now on, reads the block after the one in hand while the caller
  // works on it, as long as the caller does not wait for the blocks; where
  // the system gives no thread, reads as before. Call after AtEnd(), once at
  // most.
  void StartReadingAhead();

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
  // Reads the next block into spare_ (ahead, or now), and makes it the
  // block in hand; the code of the read and the count of bytes it got.
  int ReadNext(size_t* got);
  // The reading thread: one block at a time, as asked.
  void ReadAhead();

  FileSystem& file_system_;
  FileHandle file_;
  ConversionFailure& failure_;
  bool exhausted_ = false;
  size_t position_ = 0;
  size_t end_ = 0;
  char* block_;  // in hand
  char* spare_;  // read ahead, or free
  bool reading_ahead_ = false;
  int waits_ = 0;  // for blocks not read yet, in a row

  // Shared with the reading thread.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool asked_ = false;     // a read into spare_ is asked for
  bool done_ = false;      // and it is done: ahead_code_, ahead_got_
  bool stopping_ = false;  // no more reads are asked for
  int ahead_code_ = kSuccess;
  size_t ahead_got_ = 0;
  std::thread thread_;
};

#endif  // MARKCONV_CONVERTER_BLOCK_READER_H_
