#include "converter/line_writer.h"

#include <cstring>

#include "converter/translation/plain_lines.h"

namespace {

// The count of the first bytes of a run of whole lines, at most size of
// them, that are whole lines too. Every CR of such a run ends a line, and an
// LF follows it; a line is at most 257 bytes long.
size_t WholeLinesWithin(const char* data, size_t size) {
  for (size_t end = size; end >= 2; --end) {
    if (data[end - 2] == '\r') return end;
  }
  return 0;
}

}  // namespace

LineWriter::LineWriter(FileSystem& file_system, FileHandle file,
                       ConversionFailure& failure, Storage& storage)
    : file_system_(file_system),
      file_(file),
      failure_(failure),
      storage_(storage),
      block_(storage.blocks[0]) {}

void LineWriter::WriteLines(const char* data, size_t size) {
  if (failure_.failed()) return;
  TranslateShaped();
  while (size > kBlockSize - used_) {
    size_t fit = WholeLinesWithin(data, kBlockSize - used_);
    std::memcpy(block_ + used_, data, fit);
    used_ += fit;
    translated_ = used_;
    data += fit;
    size -= fit;
    HandOver();
    if (failure_.failed()) return;
  }
  std::memcpy(block_ + used_, data, size);
  used_ += size;
  translated_ = used_;
}

void LineWriter::EndLine() {
  if (used_ + 2 > kBlockSize) HandOver();
  block_[used_++] = '\r';
  block_[used_++] = '\n';
}

void LineWriter::StartWritingBehind() {
  if (behind_) return;
  char* blocks[WriteBehind::kBlocks];
  for (int i = 0; i < WriteBehind::kBlocks; ++i) blocks[i] = storage_.blocks[i];
  behind_.emplace(file_system_, file_, blocks);
  if (!behind_->running()) {
    behind_.reset();
    return;
  }
  // The block under way is the first to be handed over.
  if (block_ != behind_->block()) {
    std::memcpy(behind_->block(), block_, used_);
    block_ = behind_->block();
  }
}

void LineWriter::Flush() {
  HandOver();
  if (behind_) {
    int code = behind_->Finish();
    if (code != kSuccess) {
      failure_.Note(code);
      write_failed_ = true;
    }
    // The line under way moves back to the first block, which serves alone
    // from here on.
    if (block_ != storage_.blocks[0]) {
      std::memcpy(storage_.blocks[0], block_, used_);
      block_ = storage_.blocks[0];
    }
    behind_.reset();
  }
}

void LineWriter::TranslateShaped() {
  // Shaped lines are plain lines: all but the one under way are taken.
  translated_ += TranslatePlainLines(block_ + translated_, used_ - translated_);
}

void LineWriter::HandOver() {
  TranslateShaped();
  size_t rest = used_ - translated_;
  char* next = block_;
  if (behind_) {
    // Lines handed over before a failure elsewhere are still written out.
    behind_->HandOver(translated_);
    next = behind_->block();
    int code = behind_->failure();
    if (code != kSuccess) {
      failure_.Note(code);
      write_failed_ = true;
    }
  } else if (!write_failed_) {
    // After a failed write, what the disk did not take is dropped, and so is
    // all that follows, even should the disk take bytes again.
    int code = WriteWhole(file_system_, file_, block_, translated_);
    if (code != kSuccess) {
      failure_.Note(code);
      write_failed_ = true;
    }
  }
  // The line under way, at most 255 bytes and a CR, moves to the front.
  std::memmove(next, block_ + translated_, rest);
  block_ = next;
  used_ = rest;
  translated_ = 0;
}
