#include "converter/translation/plain_lines.h"

#include <cstdint>

#include "converter/translation/avx2_target.h"
#include "converter/translation/byte_masks.h"
#include "converter/translation/translate_markers.h"

namespace {

constexpr size_t kMaxLine = 255;

// The text is checked and translated in spans of this many chunks, whose
// masks stay at hand between the two passes.
constexpr size_t kSpanChunks = 512;

// count + the number of bits of mask, as far as 2.
int AddUpToTwo(int count, uint64_t mask) {
  int sum = count + (mask != 0) + ((mask & (mask - 1)) != 0);
  return sum < 2 ? sum : 2;
}

// The plain lines at the start of text, one line at a time: the exact rule,
// for text that the quick check of a span refuses.
size_t TranslatePlainLinesOneByOne(char* text, size_t size) {
  size_t line_start = 0;
  int at_signs = 0;  // in the current line, counted as far as 2
  for (size_t base = 0; base < size; base += kChunkSize) {
    ChunkMasks masks = ScanChunk(text + base);
    uint64_t valid = BitsBelow(size - base);
    uint64_t line_ends = masks.carriage_return & valid;
    uint64_t ats = masks.at_sign & valid;
    uint64_t ctrl_z = masks.ctrl_z & valid;
    if (ctrl_z != 0) line_ends &= (ctrl_z & -ctrl_z) - 1;
    for (; line_ends != 0; line_ends &= line_ends - 1) {
      uint64_t before = (line_ends & -line_ends) - 1;
      at_signs = AddUpToTwo(at_signs, ats & before);
      ats &= ~before;
      size_t end = base + static_cast<size_t>(__builtin_ctzll(line_ends));
      if (end - line_start > kMaxLine || end + 1 >= size ||
          text[end + 1] != '\n') {
        return line_start;
      }
      if (at_signs == 2) TranslateMarkers(text + line_start, end - line_start);
      line_start = end + 2;
      at_signs = 0;
    }
    if (ctrl_z != 0) return line_start;
    at_signs = AddUpToTwo(at_signs, ats);
    if (base + kChunkSize > line_start + kMaxLine) return line_start;
  }
  return line_start;
}

// The masks of one span.
struct Span {
  uint64_t line_ends[kSpanChunks];
  uint64_t at_signs[kSpanChunks];
  uint16_t with_at_signs[kSpanChunks];  // the chunks that hold an "@"
  size_t chunks = 0;
  size_t marked = 0;
};

#define MARKCONV_KERNEL "converter/translation/span_check.inc"
#include "converter/translation/instruction_sets.inc"

// The check for the processor at hand.
size_t CheckSpan(const char* text, size_t size, Span* span) {
#if MARKCONV_HAS_AVX2_VARIANT
  if (HasAvx2()) return avx2::CheckSpan(text, size, span);
#endif
  return baseline::CheckSpan(text, size, span);
}

constexpr size_t kNone = ~size_t{0};

// The position of the first "@" of the span from `from` on, or kNone. The
// chunks before *index hold none from `from` on; `from` never goes back.
size_t NextAtSign(const Span& span, size_t from, size_t* index) {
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
size_t LineEnd(const Span& span, size_t position) {
  size_t k = position / kChunkSize;
  uint64_t after = span.line_ends[k] & ~BitsBelow(position % kChunkSize);
  while (after == 0) after = span.line_ends[++k];
  return k * kChunkSize + static_cast<size_t>(__builtin_ctzll(after));
}

// Where the line holding position starts: behind the CR LF before it, or at
// the start of the span.
size_t LineStart(const Span& span, size_t position) {
  size_t k = position / kChunkSize;
  uint64_t before = span.line_ends[k] & BitsBelow(position % kChunkSize);
  while (before == 0 && k > 0) before = span.line_ends[--k];
  if (before == 0) return 0;
  return k * kChunkSize + 63 - static_cast<size_t>(__builtin_clzll(before)) + 2;
}

// Translates a line from its first "@" to its CR at end, whose second "@"
// is at second, and whose third, if any, is at third.
void TranslateLineOfSpan(char* text, const Span& span, size_t first,
                         size_t second, size_t third, size_t end) {
  // Most lines with markers hold a single one.
  if (third >= end) {
    TranslateLoneMarker(text, first, second);
    return;
  }
  size_t start = LineStart(span, first);
  TranslateMarkers(text + start, end - start);
}

// Translates the lines of the first `plain` bytes of a checked span that hold
// two "@" or more.
void TranslateSpan(char* text, size_t plain, const Span& span) {
  size_t index = 0;
  size_t done = 0;  // the lines before this are translated
  while (index < span.marked) {
    size_t k = span.with_at_signs[index];
    size_t base = k * kChunkSize;
    uint64_t bits = span.at_signs[k];
    if (done > base) bits &= ~BitsBelow(done - base);
    if (bits == 0) {
      ++index;
      continue;
    }
    size_t first = base + static_cast<size_t>(__builtin_ctzll(bits));
    if (first >= plain) return;
    uint64_t ends_after = span.line_ends[k] & ~BitsBelow(first - base);
    if (ends_after != 0) {
      // The line ends in this chunk: its "@" are the bits before its CR.
      size_t end = base + static_cast<size_t>(__builtin_ctzll(ends_after));
      uint64_t others = bits & (bits - 1) & BitsBelow(end - base);
      if (others != 0) {
        uint64_t more = others & (others - 1);
        TranslateLineOfSpan(
            text, span, first,
            base + static_cast<size_t>(__builtin_ctzll(others)),
            more != 0 ? base + static_cast<size_t>(__builtin_ctzll(more))
                      : kNone,
            end);
      }
      done = end;
      continue;
    }
    size_t end = LineEnd(span, first);
    size_t second = NextAtSign(span, first + 1, &index);
    if (second < end) {
      TranslateLineOfSpan(text, span, first, second,
                          NextAtSign(span, second + 1, &index), end);
    }
    done = end;
  }
}

}  // namespace

size_t TranslatePlainLines(char* text, size_t size) {
  Span span;
  size_t done = 0;
  while (done < size) {
    size_t left = size - done;
    size_t length =
        left < kSpanChunks * kChunkSize ? left : kSpanChunks * kChunkSize;
    size_t plain = CheckSpan(text + done, length, &span);
    if (plain == 0)
      return done + TranslatePlainLinesOneByOne(text + done, left);
    TranslateSpan(text + done, plain, span);
    done += plain;
  }
  return done;
}
