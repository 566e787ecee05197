#include "converter/block_reader.h"

#include <cstring>

namespace {

constexpr char kCtrlZ = 26;

}  // namespace

BlockReader::BlockReader(FileSystem& file_system, FileHandle file,
                         ConversionFailure& failure, Storage& storage)
    : file_system_(file_system),
      file_(file),
      failure_(failure),
      block_(storage.bytes) {}

bool BlockReader::Available() {
  if (position_ < end_) return true;
  if (exhausted_ || failure_.failed()) return false;
  size_t got = 0;
  int code = file_system_.Read(file_, block_, kBlockSize, &got);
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
