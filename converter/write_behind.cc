/*
 * Writes blocks in order on one thread while the caller fills the next. handed_ and written_ only
 * grow: modulo kBlocks they pick a block, and the gap between them tells each side when to wait.
 * mutex_ guards both counts, the sizes and code_.
 */
#include "converter/write_behind.h"

#include <system_error>

int WriteWhole(FileSystem& file_system, FileHandle file, const char* data,
               size_t size) {
  size_t done = 0;
  while (done < size) {
    size_t written = 0;
    int code = file_system.Write(file, data + done, size - done, &written);
    if (code == kSuccess && written == 0) code = kDiskWriteError;
    if (code != kSuccess) return code;
    done += written;
  }
  return kSuccess;
}

WriteBehind::WriteBehind(FileSystem& file_system, FileHandle file,
                         char* const (&blocks)[kBlocks])
    : file_system_(file_system), file_(file) {
  for (int i = 0; i < kBlocks; ++i) blocks_[i] = blocks[i];
  // Where the system gives no thread, the caller writes on its own.
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
  }
}

WriteBehind::~WriteBehind() { static_cast<void>(Finish()); }

void WriteBehind::HandOver(size_t size) {
  std::unique_lock lock(mutex_);
  sizes_[handed_ % kBlocks] = size;
  ++handed_;
  // With two blocks, the first call returns at once (0 + 2 > 1), the second only when a block is
  // written (1 + 2 > 2).
  changed_.notify_all();
  // The next block was handed over kBlocks blocks ago.
  changed_.wait(lock, [this] { return written_ + kBlocks > handed_; });
}

int WriteBehind::failure() {
  std::lock_guard lock(mutex_);
  return code_;
}

int WriteBehind::Finish() {
  // Also taken by the destructor after an explicit Finish(); with the thread joined, code_ needs
  // no lock.
  if (!thread_.joinable()) return code_;
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  changed_.notify_all();
  thread_.join();
  return code_;
}

void WriteBehind::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return written_ < handed_ || finishing_; });
    // finishing_ alone does not end the loop: blocks still waiting are handled first.
    if (written_ == handed_) return;
    const char* data = blocks_[written_ % kBlocks];
    size_t size = sizes_[written_ % kBlocks];
    bool failed = code_ != kSuccess;
    // Unlocked, the caller can fill the other block during the write; this one stays taken until
    // written_ grows.
    lock.unlock();
    // After a failed write, the blocks that follow are dropped.
    int code = failed ? kSuccess : WriteWhole(file_system_, file_, data, size);
    lock.lock();
    if (code_ == kSuccess) code_ = code;
    ++written_;
    changed_.notify_all();
  }
}
