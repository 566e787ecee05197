#ifndef MARKCONV_CONVERTER_LINE_WRITER_H_
#define MARKCONV_CONVERTER_LINE_WRITER_H_

#include <cstddef>
#include <optional>

#include "converter/conversion_failure.h"
#include "converter/translation/chunks.h"
#include "converter/write_behind.h"
#include "platform/file_system.h"

// Writes lines to a file, in large blocks, each with one write: runs of lines
// that are done already, copied in, and lines shaped (ShapeLines) into the
// block itself, whose markers the writer translates before they go out.
//
// Only whole lines are written: the line under way stays in the block until
// its CR LF is there. Once a file operation of the conversion has failed, no
// more lines are taken. After a failed or short write nothing more is
// written: the file keeps what the disk took, a prefix of the lines handed
// over.
class LineWriter {
 public:
  static constexpr size_t kBlockSize = size_t{1} << 20;

  // Where the lines are gathered: too large for a small stack (ulimit -s), so
  // the caller gives it a place of its own. Translating reads, and may
  // rewrite, a chunk past the lines. Only the first block serves until
  // StartWritingBehind(); the others take turns with it after.
  struct Storage {
    char blocks[WriteBehind::kBlocks][kBlockSize + kChunkSize];
  };

  // Writes to file through storage; the first failed write is noted in
  // failure.
  LineWriter(FileSystem& file_system, FileHandle file,
             ConversionFailure& failure, Storage& storage);
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Writes size bytes that are whole lines with their CR LF, translated; no
  // line may be under way.
  void WriteLines(const char* data, size_t size);

  // Where lines are shaped into the block, the room there, and the count of
  // bytes put there.
  char* shape_target() { return block_ + used_; }
  size_t shape_room() const { return kBlockSize - used_; }
  void CommitShaped(size_t size) { used_ += size; }

  // Ends the line under way with CR LF.
  void EndLine();

  // From now on each full block is written on a thread of its own while the
  // next is filled (see WriteBehind): for a large file, where the thread pays
  // for itself. Where no thread can be started, the writes go on as before.
  void StartWritingBehind();

  // Writes out, or hands over to be written, the whole lines of the block,
  // their markers translated, and keeps the line under way: room for more.
  void HandOver();

  // Writes out the whole lines of the block as HandOver() does, and waits
  // until every block handed over is written; called before the file is
  // closed.
  void Flush();

 private:
  // Translates the markers of the whole lines shaped since the last call.
  void TranslateShaped();

  FileSystem& file_system_;
  FileHandle file_;
  ConversionFailure& failure_;
  Storage& storage_;
  size_t used_ = 0;
  size_t translated_ = 0;  // the bytes before it are whole, translated lines
  bool write_failed_ = false;  // then nothing more goes to the file
  char* block_;
  std::optional<WriteBehind> behind_;
};

#endif  // MARKCONV_CONVERTER_LINE_WRITER_H_
