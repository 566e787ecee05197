#ifndef MARKCONV_CONVERTER_WRITE_BEHIND_H_
#define MARKCONV_CONVERTER_WRITE_BEHIND_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/dos_codes.h"
#include "platform/file_system.h"

// Writes all size bytes at data to file, as long as the disk takes them; the
// code of the write that failed, or kSuccess. A disk that takes nothing
// without saying why is full.
[[nodiscard]] int WriteWhole(FileSystem& file_system, FileHandle file,
                             const char* data, size_t size);

// Writes blocks to a file on a thread of its own, in the order they are handed
// over, while the caller fills the next ones: the system's work of writing
// runs beside the work of translating instead of after it. The blocks take
// turns, a fixed set of them, so the memory does not grow with the file.
// After a failed write nothing more is written. The thread only writes: the
// new file is put in place, or removed, by the caller once Finish() has
// returned, and an interrupt that ends the program abandons what is left.
class WriteBehind {
 public:
  static constexpr int kBlocks = 2;

  // Writes to file from the blocks given, which stay the caller's.
  WriteBehind(FileSystem& file_system, FileHandle file,
              char* const (&blocks)[kBlocks]);
  // Waits for the blocks handed over (Finish).
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Whether the thread runs; where none could be started, nothing may be
  // handed over.
  bool running() const { return thread_.joinable(); }

  // The block to fill next; free of the writes of the blocks handed over.
  char* block() const { return blocks_[handed_ % kBlocks]; }

  // Hands over the first size bytes of block(), and waits until the block
  // after it is free.
  void HandOver(size_t size);

  // The code of the first failed write so far, or kSuccess.
  int failure();

  // Waits until every block handed over is written, and ends the thread;
  // returns the code of the first failed write, or kSuccess.
  int Finish();

 private:
  void Run();

  FileSystem& file_system_;
  FileHandle file_;
  char* blocks_[kBlocks];
  size_t sizes_[kBlocks] = {};
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t handed_ = 0;   // blocks handed over
  uint64_t written_ = 0;  // of them, the blocks done with
  bool finishing_ = false;
  int code_ = kSuccess;
  std::thread thread_;
};

#endif  // MARKCONV_CONVERTER_WRITE_BEHIND_H_
