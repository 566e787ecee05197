#include "converter/line_writer.h"

#include <cstring>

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

void LineWriter::Flush() {
  // Lines handed over before a failure elsewhere are still written out; after
  // a failed write, what the disk did not take is dropped.
  size_t done = 0;
  while (done < used_) {
    size_t written = 0;
    int code = file_system_.Write(file_, block_ + done, used_ - done, &written);
    // A disk that takes nothing without saying why is full.
    if (code == kSuccess && written == 0) code = kDiskWriteError;
    if (code != kSuccess) {
      failure_.Note(code);
      break;
    }
    done += written;
  }
  used_ = 0;
}
