#include "converter/line_writer.h"

#include <cstring>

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
  // A run longer than the room is cut between two lines.
  while (size > kBlockSize - used_) {
    size_t fit = WholeLinesWithin(data, kBlockSize - used_);
    std::memcpy(block_ + used_, data, fit);
    used_ += fit;
    done_ = used_;
    data += fit;
    size -= fit;
    MakeRoom();
    if (failure_.failed()) return;
  }
  std::memcpy(block_ + used_, data, size);
  used_ += size;
  done_ = used_;
}

void LineWriter::EndLine() {
  if (used_ + 2 > kBlockSize) MakeRoom();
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
  // What the block holds already goes out first: the first block is the
  // first to be handed over.
  block_ = behind_->block();
}

void LineWriter::MakeRoom() {
  char* next = block_;
  if (behind_) {
    // Lines handed over before a failure elsewhere are still written out.
    behind_->HandOver(done_);
    next = behind_->block();
    NoteWrite(behind_->failure());
  } else if (!write_failed_) {
    // After a failed write, what the disk did not take is dropped, and so is
    // all that follows, even should the disk take bytes again.
    NoteWrite(WriteWhole(file_system_, file_, block_, done_));
  }
  // What is not handed over, the line under way (at most 255 bytes and a CR)
  // and any lines before it, moves to the front of the block filled next.
  size_t rest = used_ - done_;
  std::memmove(next, block_ + done_, rest);
  block_ = next;
  used_ = rest;
  done_ = 0;
}

void LineWriter::Flush() {
  MakeRoom();
  if (!behind_) return;
  NoteWrite(behind_->Finish());
  // The first block serves alone again.
  std::memmove(storage_.blocks[0], block_, used_);
  block_ = storage_.blocks[0];
  behind_.reset();
}

void LineWriter::NoteWrite(int code) {
  if (code == kSuccess) return;
  failure_.Note(code);
  write_failed_ = true;
}
