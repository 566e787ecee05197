#include "converter/convert_block.h"

#include <cstring>

#include "converter/translation/translation.h"

namespace {

constexpr char kCtrlZ = 26;

// The bytes shaped before plain lines are looked for again.
constexpr size_t kShapeRun = 4096;

bool AtLineStart(const LineState& state) {
  return state.column == 0 && !state.after_cr;
}

// The lines of a block as they go into its room: whole lines, of which the
// first `translated` bytes are translated, then the kept start of the line
// under way.
class Room {
 public:
  explicit Room(char* bytes) : bytes_(bytes) {}

  size_t size() const { return size_; }
  char* end() { return bytes_ + size_; }
  size_t left() const { return BlockJob::kConvertedSize - size_; }
  void Grow(size_t count) { size_ += count; }

  // Takes count bytes of plain lines, translated already; no line may be
  // under way.
  void TakeTranslated(const char* lines, size_t count) {
    TranslateShaped(size_);
    std::memcpy(end(), lines, count);
    size_ += count;
    translated_ = size_;
  }

  // Translates what is shaped and not translated yet: whole lines, and the
  // end of the line under way, as if its line end followed.
  void TranslateRest(bool line_under_way) {
    if (!line_under_way) {
      TranslateShaped(size_);
      return;
    }
    // The bytes behind the room's text are its own, and the line end comes
    // off again at once.
    bytes_[size_] = '\r';
    bytes_[size_ + 1] = '\n';
    TranslateShaped(size_ + 2);
  }

 private:
  // Lines shaped are plain lines: up to end, all are translated.
  void TranslateShaped(size_t end) {
    if (end > translated_) {
      translated_ +=
          TranslatePlainLines(bytes_ + translated_, end - translated_);
    }
  }

  char* bytes_;
  size_t size_ = 0;
  size_t translated_ = 0;
};

}  // namespace

void ConvertBlock(BlockJob& job) {
  job.ended = false;
  char* const text = job.text;
  const size_t size = job.size;
  LineState state = job.start;
  size_t at = 0;
  if (AtLineStart(state)) {
    at = TranslatePlainLines(text, size);
    // Most blocks of most texts: nothing to shape or copy.
    if (at == size) {
      job.converted = text;
      job.converted_size = size;
      return;
    }
  }
  Room room(job.room);
  if (at > 0) room.TakeTranslated(text, at);
  while (at < size) {
    if (text[at] == kCtrlZ) {
      job.ended = true;
      break;
    }
    if (AtLineStart(state)) {
      size_t plain = TranslatePlainLines(text + at, size - at);
      if (plain > 0) {
        room.TakeTranslated(text + at, plain);
        at += plain;
        continue;
      }
    }
    size_t written = 0;
    at += ShapeLines(text + at, size - at, kShapeRun, room.end(), room.left(),
                     &state, &written);
    room.Grow(written);
  }
  // The last line of the data, when it ends without its line end.
  if ((job.last || job.ended) && state.column > 0) {
    room.end()[0] = '\r';
    room.end()[1] = '\n';
    room.Grow(2);
    state = LineState{};
  }
  room.TranslateRest(state.column > 0);
  job.converted = job.room;
  job.converted_size = room.size();
}
