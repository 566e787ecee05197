#include "testing/support/shape_in_pieces.h"

#include <cstdlib>
#include <vector>

#include "converter/translation/translation.h"

std::string ShapeInPieces(std::string_view text, size_t piece, size_t room,
                          size_t soft_limit) {
  std::string shaped;
  LineState state;
  size_t done = 0;
  bool ended = false;  // at a Ctrl-Z
  std::vector<char> in, out;
  while (done < text.size() && !ended) {
    // Each piece in a buffer of its own, with the chunk read past its end.
    size_t size = std::min(piece, text.size() - done);
    in.assign(text.begin() + static_cast<std::ptrdiff_t>(done),
              text.begin() + static_cast<std::ptrdiff_t>(done + size));
    in.resize(size + 64, '\n');
    size_t taken = 0;
    while (taken < size && !ended) {
      if (in[taken] == '\x1a') {
        ended = true;
        break;
      }
      out.assign(room, '\r');
      size_t written = 0;
      size_t count = ShapeLines(in.data() + taken, size - taken, soft_limit,
                                out.data(), room, &state, &written);
      // Each call makes progress within the room it was given.
      if (count == 0 || written > room) std::abort();
      shaped.append(out.data(), written);
      taken += count;
    }
    done += size;
  }
  if (state.column > 0) shaped += "\r\n";
  shaped.append(64, '\n');
  size_t size = shaped.size() - 64;
  if (TranslatePlainLines(shaped.data(), size) != size) std::abort();
  shaped.resize(size);
  return shaped;
}
