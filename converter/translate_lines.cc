#include "converter/translate_lines.h"

#include "converter/block_reader.h"
#include "converter/line_writer.h"
#include "converter/translation/translation.h"
#include "converter/translation_team.h"

namespace {

// The bytes shaped before plain lines are looked for again.
constexpr size_t kShapeRun = 4096;

// The room in the writer's block below which the lines of a large file are
// shaped into a block of their own, so that each share of them is large.
constexpr size_t kRoomToShare = size_t{512} << 10;

// The blocks of the conversion, 4 MiB, of which a small file touches only
// what it fills: in static storage, not on the stack, which can be small.
// Conversions run one at a time.
BlockReader::Storage read_storage;
LineWriter::Storage write_storage;

int processors_to_share = 1;

// Translates the whole lines shaped into the writer's block and hands them
// over: lines shaped are plain lines, so all but the one under way are
// taken.
void TranslateShaped(TranslationTeam& team, LineWriter& writer) {
  writer.HandOver(
      team.TranslatePlainLines(writer.shaped(), writer.shaped_size()));
}

// Where the writer's block has less than `least` bytes of room, hands its
// lines over, translated, and makes room.
void MakeRoomBelow(size_t least, TranslationTeam& team, LineWriter& writer) {
  if (writer.shape_room() < least) {
    TranslateShaped(team, writer);
    writer.MakeRoom();
  }
}

}  // namespace

void TranslateLines(FileSystem& file_system, FileHandle source,
                    FileHandle output, ConversionFailure& failure) {
  BlockReader reader(file_system, source, failure, read_storage);
  LineWriter writer(file_system, output, failure, write_storage);
  TranslationTeam team;
  LineState state;
  // A file that fills the first block is a large one, whose writes gain
  // from room reserved on the disk ahead of them, whose reads and writes
  // gain from being made while the lines between them are translated, and
  // whose lines gain from being translated on several threads.
  if (!reader.AtEnd() && reader.unread_size() == BlockReader::kBlockSize) {
    file_system.ReserveRoom(output, source);
    writer.StartWritingBehind();
    reader.StartReadingAhead();
    team.Start(processors_to_share);
  }
  while (!reader.AtEnd()) {
    // Most of a text is plain lines, which pass through in large runs, read
    // and translated in place; the rest is shaped into the writer's block a
    // run at a time, and translated there before the writer takes lines on
    // or makes room: in long stretches, which cost less than one for each
    // run shaped.
    if (state.column == 0 && !state.after_cr) {
      size_t plain =
          team.TranslatePlainLines(reader.unread(), reader.unread_size());
      if (plain > 0) {
        TranslateShaped(team, writer);
        writer.WriteLines(reader.unread(), plain);
        reader.Consume(plain);
        continue;
      }
      // The lines of a large file that are not plain are shaped on several
      // threads, whole lines at a time.
      if (team.helpers() > 0 &&
          reader.unread_size() >= TranslationTeam::kLeastShared) {
        MakeRoomBelow(kRoomToShare, team, writer);
        size_t written = 0;
        size_t taken = team.ShapeLines(reader.unread(), reader.unread_size(),
                                       writer.shape_target(),
                                       writer.shape_room(), &state, &written);
        if (taken > 0) {
          writer.CommitShaped(written);
          reader.Consume(taken);
          continue;
        }
      }
    }
    MakeRoomBelow(kShapeRoom, team, writer);
    size_t written = 0;
    size_t taken = ShapeLines(reader.unread(), reader.unread_size(), kShapeRun,
                              writer.shape_target(), writer.shape_room(),
                              &state, &written);
    writer.CommitShaped(written);
    reader.Consume(taken);
  }
  // The last line, when the data ends without its line end.
  if (state.column > 0 && !failure.failed()) writer.EndLine();
  TranslateShaped(team, writer);
  writer.Flush();
}

void TranslateOnProcessors(int processors) { processors_to_share = processors; }
