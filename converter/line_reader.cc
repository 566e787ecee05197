/*
 * Cuts a file into lines out of one block that is refilled by reads. AtEnd() and ReadLine() both
 * get their bytes through Available(), which reads again only once position_ has caught up with
 * end_, so unread bytes are never overwritten. ReadLine() copies first, then skips to the line's
 * end.
 */
#include "converter/line_reader.h"

#include <cstring>

#include "converter/translation/kernels.h"

namespace {

constexpr char kLineFeed = 10;
constexpr char kCtrlZ = 26;

}  // namespace

// The block is filled by reads before any byte of it is used.
// cppcheck-suppress uninitMemberVar
LineReader::LineReader(FileSystem& file_system, FileHandle file,
                       ConversionFailure& failure)
    : file_system_(file_system), file_(file), failure_(failure) {}

bool LineReader::Available() {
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
  // Otherwise the read-ahead behind a short read could show bytes of the block before.
  std::memset(block_ + end_, 0, kReadAhead);
  return true;
}

bool LineReader::AtEnd() {
  if (failure_.failed() || !Available()) return true;
  return block_[position_] == kCtrlZ;
}

void LineReader::ReadLine(ShortString* line) {
  const Kernel& kernel = ActiveKernel();
  char* out = line->mutable_data();
  size_t taken = 0;
  bool broken = false;
  while (!broken && taken < ShortString::kMax && Available()) {
    size_t room = ShortString::kMax - taken;
    const char* begin = block_ + position_;
    const char* end =
        block_ + (end_ - position_ < room ? end_ : position_ + room);
    const char* stop = kernel.find_line_break(begin, end);
    size_t count = static_cast<size_t>(stop - begin);
    std::memcpy(out + taken, begin, count);
    taken += count;
    position_ += count;
    // False when room or block ran out first: 300 bytes without a break leave taken at 255.
    broken = stop < end;
  }
  line->set_length(static_cast<int>(taken));

  // The rest of the line, up to and including its carriage return.
  while (Available()) {
    const char* begin = block_ + position_;
    const char* stop = kernel.find_line_break(begin, block_ + end_);
    position_ += static_cast<size_t>(stop - begin);
    if (position_ == end_) continue;
    // Left unread, so that AtEnd() finds it again.
    if (*stop == kCtrlZ) return;
    ++position_;
    // Available() may refill the block and set position_ to 0, so it must come first.
    if (Available() && block_[position_] == kLineFeed) ++position_;
    return;
  }
}
