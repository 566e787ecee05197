#include "converter/line_writer.h"

#include <cstring>

LineWriter::LineWriter(FileSystem& file_system, FileHandle file,
                       ConversionFailure& failure, Storage& storage)
    : file_system_(file_system),
      file_(file),
      failure_(failure),
      block_(storage.bytes) {}

void LineWriter::WriteLines(const char* data, size_t size) {
  if (failure_.failed()) return;
  if (used_ + size <= kBlockSize) {
    std::memcpy(block_ + used_, data, size);
    used_ += size;
    done_ = used_;
    return;
  }
  // Large runs go to the file as they are, without a copy.
  Flush();
  if (!failure_.failed()) WriteOut(data, size);
}

void LineWriter::EndLine() {
  if (used_ + 2 > kBlockSize) Flush();
  block_[used_++] = '\r';
  block_[used_++] = '\n';
}

void LineWriter::Flush() {
  WriteOut(block_, done_);
  // What is not handed over, the line under way (at most 255 bytes and a CR)
  // and any lines before it, moves to the front.
  size_t rest = used_ - done_;
  std::memmove(block_, block_ + done_, rest);
  used_ = rest;
  done_ = 0;
}

void LineWriter::WriteOut(const char* data, size_t size) {
  // Lines handed over before a failure elsewhere are still written out; after
  // a failed write, what the disk did not take is dropped, and so is all that
  // follows, even should the disk take bytes again.
  if (write_failed_) return;
  size_t done = 0;
  while (done < size) {
    size_t written = 0;
    int code = file_system_.Write(file_, data + done, size - done, &written);
    // A disk that takes nothing without saying why is full.
    if (code == kSuccess && written == 0) code = kDiskWriteError;
    if (code != kSuccess) {
      failure_.Note(code);
      write_failed_ = true;
      return;
    }
    done += written;
  }
}
