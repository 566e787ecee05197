#include "converter/block_reader.h"

#include <cstring>
#include <system_error>
#include <utility>

namespace {

constexpr char kCtrlZ = 26;

// Where the lines are taken faster than the blocks are read, reading ahead
// only adds the waking of two threads to each block: after this many blocks
// in a row that were not read yet when the lines came to them, the rest is
// read on the caller's thread again.
constexpr int kWaitsToStop = 3;

}  // namespace

BlockReader::BlockReader(FileSystem& file_system, FileHandle file,
                         ConversionFailure& failure, Storage& storage)
    : file_system_(file_system),
      file_(file),
      failure_(failure),
      block_(storage.bytes[0]),
      spare_(storage.bytes[1]) {}

BlockReader::~BlockReader() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BlockReader::StartReadingAhead() {
  if (exhausted_ || failure_.failed()) return;
  asked_ = true;
  try {
    thread_ = std::thread([this] { ReadAhead(); });
    reading_ahead_ = true;
  } catch (const std::system_error&) {
    asked_ = false;
  }
}

void BlockReader::ReadAhead() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return asked_ || stopping_; });
    if (stopping_) return;
    asked_ = false;
    char* into = spare_;
    lock.unlock();
    size_t got = 0;
    int code = file_system_.Read(file_, into, kBlockSize, &got);
    lock.lock();
    ahead_code_ = code;
    ahead_got_ = got;
    done_ = true;
    changed_.notify_all();
  }
}

int BlockReader::ReadNext(size_t* got) {
  if (!reading_ahead_) {
    std::swap(block_, spare_);
    return file_system_.Read(file_, block_, kBlockSize, got);
  }
  std::unique_lock lock(mutex_);
  waits_ = done_ ? 0 : waits_ + 1;
  changed_.wait(lock, [this] { return done_; });
  done_ = false;
  std::swap(block_, spare_);
  *got = ahead_got_;
  // The block after the one just taken in hand is read while its lines are
  // taken; after the end, or a failure, nothing more is read.
  reading_ahead_ = waits_ < kWaitsToStop;
  asked_ = reading_ahead_ && ahead_code_ == kSuccess && ahead_got_ > 0;
  if (asked_) changed_.notify_all();
  return ahead_code_;
}

bool BlockReader::Available() {
  if (position_ < end_) return true;
  if (exhausted_ || failure_.failed()) return false;
  size_t got = 0;
  int code = ReadNext(&got);
  failure_.Note(code);
  if (code != kSuccess) return false;
  if (got == 0) {
    exhausted_ = true;
    return false;
  }
  position_ = 0;
  end_ = got;
  std::memset(block_ + end_, 0, kReadAhead);
  return true;
}

bool BlockReader::AtEnd() {
  if (failure_.failed() || !Available()) return true;
  return block_[position_] == kCtrlZ;
}
