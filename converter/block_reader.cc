#include "converter/block_reader.h"

#include <cstring>

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

// The last CR among the size bytes of text, where the bytes after it (and
// after its LF) are fewer than a line keeps; null where there is none, as
// then the line under way has its kept bytes in text already.
const char* LastCr(const char* text, size_t size) {
  const size_t first =
      size > kKeptLineBytes + 1 ? size - (kKeptLineBytes + 1) : 0;
  for (size_t at = size; at > first; --at) {
    if (text[at - 1] == kCr) return text + at - 1;
  }
  return nullptr;
}

}  // namespace

BlockReader::BlockReader(FileSystem& file_system, FileHandle file)
    : file_system_(file_system), file_(file) {}

void BlockReader::ReadNext(BlockJob& job) {
  job.start = next_start_;
  job.last = false;
  job.read_code = kSuccess;
  std::memcpy(job.text, carried_, carried_size_);
  size_t size = carried_size_;
  // A file can give fewer bytes than asked for before its end (a pipe, a
  // file system over a network): the block is filled up to its end.
  while (size < BlockJob::kTextSize) {
    size_t got = 0;
    int code = file_system_.Read(file_, job.text + size,
                                 BlockJob::kTextSize - size, &got);
    if (code != kSuccess) {
      job.read_code = code;
      job.last = true;
      break;
    }
    if (got == 0) {
      job.last = true;
      break;
    }
    size += got;
  }
  std::memset(job.text + size, 0, kReadPastText);
  carried_size_ = 0;
  next_start_ = LineState{};
  if (job.last) {
    job.size = size;
    return;
  }
  // The end of the lines of the block: behind its last CR, and the LF that
  // follows it.
  const char* cr = LastCr(job.text, size);
  size_t end = size;
  if (cr == nullptr) {
    // A line longer than is kept ends the block.
    next_start_.column = kKeptLineBytes;
  } else {
    size_t after = static_cast<size_t>(cr - job.text) + 1;
    if (after == size) {
      next_start_.after_cr = true;
    } else {
      if (job.text[after] == kLf) ++after;
      size_t rest = size - after;
      if (rest < static_cast<size_t>(kKeptLineBytes)) {
        std::memcpy(carried_, job.text + after, rest);
        carried_size_ = rest;
        end = after;
      } else {
        // What is kept of the line is all in this block.
        next_start_.column = kKeptLineBytes;
      }
    }
  }
  job.size = end;
  // Behind the lines the block ends with, as behind its end.
  std::memset(job.text + end, 0, kReadPastText);
}
