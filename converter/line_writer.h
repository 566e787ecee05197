#ifndef MARKCONV_CONVERTER_LINE_WRITER_H_
#define MARKCONV_CONVERTER_LINE_WRITER_H_

#include <cstddef>
#include <optional>

#include "converter/conversion_failure.h"
#include "converter/translation/translation.h"
#include "converter/write_behind.h"
#include "platform/file_system.h"

// Writes lines to a file, in large blocks, each with one write, as they are
// handed over: runs of lines that are done already, copied in, and lines
// shaped (ShapeLines) into the block itself, which the caller finishes there
// (translates their markers) and then hands over.
//
// Only the lines handed over are written: the line under way stays in the
// block until its CR LF is there and it is handed over. Once a file operation
// of the conversion has failed, no more lines are taken. After a failed or
// short write nothing more is written: the file keeps what the disk took, a
// prefix of the lines handed over.
class LineWriter {
 public:
  static constexpr size_t kBlockSize = size_t{1} << 20;

  // Where the lines are gathered: too large for a small stack (ulimit -s), so
  // the caller gives it a place of its own, with the read-ahead of the
  // translation behind each block, as the caller translates the lines there.
  // Only the first block serves until StartWritingBehind(); the others take
  // turns with it after.
  struct Storage {
    char blocks[WriteBehind::kBlocks][kBlockSize + kReadAhead];
  };

  // Writes to file through storage; the first failed write is noted in
  // failure.
  LineWriter(FileSystem& file_system, FileHandle file,
             ConversionFailure& failure, Storage& storage);
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Writes size bytes that are whole lines with their CR LF, done; no line
  // may be under way.
  void WriteLines(const char* data, size_t size);

  // Where lines are shaped into the block, the room there, and the count of
  // bytes put there.
  char* shape_target() { return block_ + used_; }
  size_t shape_room() const { return kBlockSize - used_; }
  void CommitShaped(size_t size) { used_ += size; }

  // The bytes shaped into the block and not handed over yet: whole lines,
  // then the start of the line under way, if any.
  char* shaped() { return block_ + done_; }
  size_t shaped_size() const { return used_ - done_; }

  // Hands over the first size bytes of shaped(), whole lines with their
  // CR LF, done.
  void HandOver(size_t size) { done_ += size; }

  // Ends the line under way with CR LF.
  void EndLine();

  // From now on each full block is written on a thread of its own while the
  // next is filled (see WriteBehind): for a large file, where the thread pays
  // for itself. Where no thread can be started, the writes go on as before.
  void StartWritingBehind();

  // Writes out, or hands to the thread that writes behind, the lines handed
  // over, and keeps the rest in the block: room for more.
  void MakeRoom();

  // Writes out the lines handed over as MakeRoom() does, and waits until
  // every block is written; called before the file is closed.
  void Flush();

 private:
  // Notes a failed write: then nothing more goes to the file.
  void NoteWrite(int code);

  FileSystem& file_system_;
  FileHandle file_;
  ConversionFailure& failure_;
  Storage& storage_;
  size_t used_ = 0;
  size_t done_ = 0;            // the bytes before it are lines handed over
  bool write_failed_ = false;  // then nothing more goes to the file
  char* block_;
  std::optional<WriteBehind> behind_;
};

#endif  // MARKCONV_CONVERTER_LINE_WRITER_H_
