#ifndef MARKCONV_CONVERTER_TRANSLATION_KERNELS_SHAPE_INL_H_
#define MARKCONV_CONVERTER_TRANSLATION_KERNELS_SHAPE_INL_H_

// The shaping of lines that are not plain (ShapeLines in translation.h).
// Written once on the vector layer (simd/layer.h) and compiled for each
// instruction set by kernels/NAME.cc: each of those compiles one set, so the
// guard holds per set.

#include <cstddef>
#include <cstdint>

#include "converter/translation/chunks.h"
#include "converter/translation/kernels/lines-inl.h"
#include "converter/translation/simd/layer.h"
#include "converter/translation/translation.h"

MARKCONV_BEGIN_LAYER
namespace simd::MARKCONV_LAYER {

// Up to this many LFs a chunk is copied piece by piece, which writes at most
// 64 + 63 + kFewLineFeeds bytes, well within kShapeRoom. On the layers that
// look ranks up in lanes, their spreading by byte shuffles costs less once a
// chunk holds more than two line ends; on sse2 and scalar, which spread byte
// by byte, the pieces cost less up to eight.
constexpr int kFewLineFeeds = kRanksInLanes ? 2 : 8;

// Copies the 64 bytes at from to `to` with an LF after each byte whose bit is
// set in after: 64 + popcount(after) bytes. May write 135 bytes, and read the
// 63 bytes after the 64.
// Always inlined: most chunks take the plain copy.
[[gnu::always_inline]] inline void CopyAddingLineFeeds(char* to,
                                                       const char* from,
                                                       uint64_t after) {
  if (after == 0) {
    Store(to, Load(from));
    return;
  }
  if (__builtin_popcountll(after) > kFewLineFeeds) {
    Spread(to, from, after, '\n');
    return;
  }
  // A copy of each piece between the few line feeds costs less than
  // spreading all 64 bytes.
  size_t start = 0;
  while (after != 0) {
    const size_t end = static_cast<size_t>(__builtin_ctzll(after)) + 1;
    Store(to, Load(from + start));
    to[end - start] = '\n';
    to += end - start + 1;
    start = end;
    after &= after - 1;
  }
  if (start < kChunkSize) Store(to, Load(from + start));
}

// Shapes the lines at the start of text into out (see shape_lines.h). The
// lines that start within a chunk are shorter than 64 bytes, so only the line
// that a chunk carries on can grow past 255 bytes.
static size_t ShapeLines(const char* text, size_t size, size_t soft_limit,
                         char* out, size_t room, LineState* state,
                         size_t* written) {
  size_t p = 0, o = 0;
  if (state->after_cr) {
    p = text[0] == '\n' ? 1 : 0;
    state->after_cr = false;
  }
  int column = state->column;
  bool stop = false;
  while (!stop && p < size && o + kShapeRoom <= room) {
    const char* chunk = text + p;
    size_t left = size - p;
    if (column == static_cast<int>(kMaxLine)) {
      // The rest of a long line is dropped, up to its CR.
      const Chunk bytes = Load(chunk);
      uint64_t breaks =
          Bits(Or(Equal(bytes, 13), Equal(bytes, 26))) & BitsBelow(left);
      if (breaks == 0) {
        p += left < kChunkSize ? left : kChunkSize;
        continue;
      }
      p += static_cast<size_t>(__builtin_ctzll(breaks));
      chunk = text + p;
      left = size - p;
    }
    size_t n = left < kChunkSize ? left : kChunkSize;
    const Chunk bytes = Load(chunk);
    uint64_t returns = Bits(Equal(bytes, 13)) & BitsBelow(n);
    uint64_t ctrl_z = Bits(Equal(bytes, 26)) & BitsBelow(n);
    // Bit i: byte i + 1 is an LF, among the bytes given.
    uint64_t line_feed_next = Matches(chunk + 1, '\n') & BitsBelow(left - 1);
    if (ctrl_z != 0) {
      n = static_cast<size_t>(__builtin_ctzll(ctrl_z));
      returns &= BitsBelow(n);
      stop = true;
    }
    if (p >= soft_limit) {
      // Stop behind the first line end that lies in this chunk, LF included.
      uint64_t ends = returns & ~(line_feed_next & (uint64_t{1} << 63));
      if (ends != 0) {
        size_t end = static_cast<size_t>(__builtin_ctzll(ends));
        n = end + 1 + ((line_feed_next >> end) & 1);
        returns &= BitsBelow(n);
        stop = true;
      }
    }
    size_t first =
        returns != 0 ? static_cast<size_t>(__builtin_ctzll(returns)) : n;
    if (column + static_cast<int>(first) > static_cast<int>(kMaxLine)) {
      // The line under way grows past 255 bytes here: its start is kept.
      CopyAddingLineFeeds(out + o, chunk, 0);
      o += kMaxLine - static_cast<size_t>(column);
      column = static_cast<int>(kMaxLine);
      p += first;
      continue;
    }
    uint64_t lone = returns & ~line_feed_next;
    CopyAddingLineFeeds(out + o, chunk, lone);
    o += n + static_cast<size_t>(__builtin_popcountll(lone));
    if (returns != 0) {
      size_t last = 63 - static_cast<size_t>(__builtin_clzll(returns));
      column = static_cast<int>(n - last - 1) -
               static_cast<int>((line_feed_next >> last) & 1);
    } else {
      column += static_cast<int>(n);
    }
    p += n;
  }
  // A CR that is the last byte given: whether an LF follows is not known yet.
  state->after_cr = column == 0 && p == size && text[p - 1] == '\r';
  state->column = column;
  *written = o;
  return p;
}

}  // namespace simd::MARKCONV_LAYER
MARKCONV_END_LAYER

#endif  // MARKCONV_CONVERTER_TRANSLATION_KERNELS_SHAPE_INL_H_
