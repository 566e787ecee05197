#ifndef MARKCONV_CONVERTER_TRANSLATION_KERNELS_LINES_INL_H_
#define MARKCONV_CONVERTER_TRANSLATION_KERNELS_LINES_INL_H_

// Finding lines and spans: the masks of a chunk, the quick check of a span of
// text, and where the lines of a checked span start and end and hold their
// "@". Written once on the vector layer (simd/layer.h) and compiled for each
// instruction set by kernels/NAME.cc: each of those compiles one set, so the
// guard holds per set.

#include <cstddef>
#include <cstdint>

#include "converter/translation/chunks.h"
#include "converter/translation/simd/layer.h"

MARKCONV_BEGIN_LAYER
namespace simd::MARKCONV_LAYER {

// The longest line the output holds.
constexpr size_t kMaxLine = 255;

// The bytes among the 64 at chunk that equal c.
static uint64_t Matches(const char* chunk, char c) {
  return Bits(Equal(Load(chunk), c));
}

// Where a chunk holds the bytes the line rules look at.
struct ChunkMasks {
  uint64_t carriage_return;
  uint64_t at_sign;
  uint64_t ctrl_z;
};

// The masks of the 64 bytes at chunk.
static ChunkMasks ScanChunk(const char* chunk) {
  const Chunk bytes = Load(chunk);
  return {Bits(Equal(bytes, 13)), Bits(Equal(bytes, '@')),
          Bits(Equal(bytes, 26))};
}

// Bit masks of a line, one word per 64 bytes and a last word of zeros.
constexpr int kWords = 4;  // 64-bit words of a line mask: 255 bytes fit
using LineMask = uint64_t[kWords + 1];

// The quick check of a span: free of branches on the bytes, so that text of
// short lines is not slowed down by mispredictions.

// The text is checked and translated in spans of this many chunks, whose
// masks stay at hand between the two passes.
constexpr size_t kSpanChunks = 512;

// The masks of one span.
struct Span {
  uint64_t line_ends[kSpanChunks];
  uint64_t at_signs[kSpanChunks];
  uint16_t with_at_signs[kSpanChunks];  // the chunks that hold an "@"
  size_t chunks = 0;
  size_t marked = 0;
};

// What the quick check of a span carries from chunk to chunk.
struct SpanCheck {
  Lanes suspicious = NoLanes();  // a CR without its LF, or a Ctrl-Z
  // One more than the bytes of the line under way before the chunk: the line
  // after a CR LF that ends a chunk starts one byte into the next.
  uint64_t open = 1;
  // From bit 9 on where a line is longer than 255 bytes: each chunk adds in
  // open + 255 and the bytes before its first CR (or its first 63), which
  // stays below 512 exactly while the line fits.
  uint64_t lengths = 0;
  size_t marked = 0;
};

// The quick check of chunk k of a span, whose bytes at the bits of valid
// are text; returns its line ends. Always inlined, so that the mask of the
// chunks before the last is known to be all ones.
[[gnu::always_inline]] inline uint64_t CheckChunk(const char* chunk, size_t k,
                                                  uint64_t valid,
                                                  SpanCheck& check,
                                                  Span* span) {
  const Chunk bytes = Load(chunk);
  const Lanes ends = Equal(bytes, 13);
  const Lanes no_line_feed = AndNot(Equal(Load(chunk + 1), 10), ends);
  check.suspicious = Or(check.suspicious, Or(no_line_feed, Equal(bytes, 26)));
  const uint64_t line_ends = Bits(ends) & valid;
  const uint64_t at_signs = Bits(Equal(bytes, '@')) & valid;
  span->line_ends[k] = line_ends;
  span->at_signs[k] = at_signs;
  span->with_at_signs[check.marked] = static_cast<uint16_t>(k);
  check.marked += at_signs != 0;
  // Free of branches and selects: the line ends of text come in no order a
  // predictor learns.
  const uint64_t first =
      static_cast<uint64_t>(__builtin_ctzll(line_ends | (uint64_t{1} << 63)));
  check.lengths |= check.open + 255 + first;
  const uint64_t none = 0 - static_cast<uint64_t>(line_ends == 0);
  check.open = static_cast<uint64_t>(__builtin_clzll(line_ends | 1)) +
               ((check.open + 1) & none);
  return line_ends;
}

// Whether what the quick check has seen so far refuses the span.
inline bool Refuses(const SpanCheck& check) {
  return (check.lengths >> 9) != 0 || Bits(check.suspicious) != 0;
}

// Scans the chunks of text from 0 to size (at most a span) and returns the
// end of its last line when every line ends in CR LF within 255 bytes and no
// Ctrl-Z is seen: then all up to there is plain. Returns 0 otherwise, and
// whenever in doubt. Keeps the masks of the line ends and "@" in span. When
// the span ends the text, the byte after it belongs to no line: a CR at the
// end has no LF in hand. Otherwise that byte is read as the LF of such a CR.
static size_t CheckSpan(const char* text, size_t size, bool ends_text,
                        Span* span) {
  SpanCheck check;
  const size_t chunks = (size + kChunkSize - 1) / kChunkSize;
  if (chunks == 0) return 0;
  for (size_t k = 0; k + 1 < chunks; ++k) {
    CheckChunk(text + k * kChunkSize, k, ~uint64_t{0}, check, span);
    // After the first chunk and then every 512 bytes: refuse as soon as the
    // span cannot pass, so that text with a defect on every line is not
    // scanned far ahead for each line.
    if (k % 8 == 0 && Refuses(check)) return 0;
  }
  const size_t k = chunks - 1;
  const uint64_t valid = BitsBelow(size - k * kChunkSize);
  const uint64_t line_ends =
      CheckChunk(text + k * kChunkSize, k, valid, check, span);
  span->chunks = chunks;
  span->marked = check.marked;
  // The last byte of the text: a CR there is refused. Bytes past size can
  // only make the check refuse, never pass.
  if ((ends_text && (line_ends & ~(valid >> 1)) != 0) || Refuses(check)) {
    return 0;
  }
  // The line after the last CR LF starts open - 1 bytes before the end of
  // the chunks.
  return kChunkSize * chunks + 1 - check.open;
}

constexpr size_t kNone = ~size_t{0};

// The position of the first "@" of the span from `from` on, or kNone. The
// chunks before *index hold none from `from` on; `from` never goes back.
static size_t NextAtSign(const Span& span, size_t from, size_t* index) {
  for (; *index < span.marked; ++*index) {
    size_t k = span.with_at_signs[*index];
    size_t base = k * kChunkSize;
    if (base + kChunkSize <= from) continue;
    uint64_t bits = span.at_signs[k];
    if (from > base) bits &= ~BitsBelow(from - base);
    if (bits != 0) return base + static_cast<size_t>(__builtin_ctzll(bits));
  }
  return kNone;
}

// The CR that ends the line holding position.
static size_t LineEnd(const Span& span, size_t position) {
  size_t k = position / kChunkSize;
  uint64_t after = span.line_ends[k] & ~BitsBelow(position % kChunkSize);
  while (after == 0) after = span.line_ends[++k];
  return k * kChunkSize + static_cast<size_t>(__builtin_ctzll(after));
}

// Where the line holding position starts: behind the CR LF before it, or at
// the start of the span.
static size_t LineStart(const Span& span, size_t position) {
  size_t k = position / kChunkSize;
  uint64_t before = span.line_ends[k] & BitsBelow(position % kChunkSize);
  while (before == 0 && k > 0) before = span.line_ends[--k];
  if (before == 0) return 0;
  return k * kChunkSize + 63 - static_cast<size_t>(__builtin_clzll(before)) + 2;
}

// The "@" of the size bytes from start on, a line of the span, from the
// masks of the span; clear from the line's end on.
static void AtSignsOfLine(const Span& span, size_t start, size_t size,
                          LineMask* at) {
  const size_t k = start / kChunkSize;
  const int shift = static_cast<int>(start % kChunkSize);
  const int words = static_cast<int>((size + kChunkSize - 1) / kChunkSize);
  for (int w = 0; w < words; ++w) {
    const size_t chunk = k + static_cast<size_t>(w);
    uint64_t bits = span.at_signs[chunk] >> shift;
    if (shift != 0 && chunk + 1 < span.chunks) {
      bits |= span.at_signs[chunk + 1] << (64 - shift);
    }
    (*at)[w] = bits & BitsBelow(size - kChunkSize * static_cast<size_t>(w));
  }
  (*at)[words] = 0;
}

}  // namespace simd::MARKCONV_LAYER
MARKCONV_END_LAYER

#endif  // MARKCONV_CONVERTER_TRANSLATION_KERNELS_LINES_INL_H_
