#include "converter/line_writer.h"

#include <cstring>

// Only the bytes of the block that lines were put in are ever written.
// cppcheck-suppress uninitMemberVar
LineWriter::LineWriter(FileSystem& file_system, FileHandle file,
                       ConversionFailure& failure)
    : file_system_(file_system), file_(file), failure_(failure) {}

void LineWriter::WriteLine(const ShortString& line) {
  size_t size = static_cast<size_t>(line.length());
  if (used_ + size + 2 > kBlockSize) Flush();
  if (failure_.failed()) return;
  std::memcpy(block_ + used_, line.data(), size);
  used_ += size;
  block_[used_++] = '\r';
  block_[used_++] = '\n';
}

void LineWriter::WriteLines(const char* data, size_t size) {
  if (failure_.failed()) return;
  if (used_ + size <= kBlockSize) {
    std::memcpy(block_ + used_, data, size);
    used_ += size;
    return;
  }
  // Large runs go to the file as they are, without a copy.
  Flush();
  if (!failure_.failed()) WriteOut(data, size);
}

void LineWriter::Flush() {
  WriteOut(block_, used_);
  used_ = 0;
}

void LineWriter::WriteOut(const char* data, size_t size) {
  // Lines handed over before a failure elsewhere are still written out; after
  // a failed write, what the disk did not take is dropped.
  size_t done = 0;
  while (done < size) {
    size_t written = 0;
    int code = file_system_.Write(file_, data + done, size - done, &written);
    // A disk that takes nothing without saying why is full.
    if (code == kSuccess && written == 0) code = kDiskWriteError;
    if (code != kSuccess) {
      failure_.Note(code);
      return;
    }
    done += written;
  }
}
