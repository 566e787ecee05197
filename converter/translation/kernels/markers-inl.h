#ifndef MARKCONV_CONVERTER_TRANSLATION_KERNELS_MARKERS_INL_H_
#define MARKCONV_CONVERTER_TRANSLATION_KERNELS_MARKERS_INL_H_

// The translation of markers: of one line in one pass, and of the lines of a
// run of plain lines. Written once on the vector layer (simd/layer.h) and
// compiled for each instruction set by kernels/NAME.cc: each of those
// compiles one set, so the guard holds per set. The letters and ranks
// of the codes come from MarkerCodes (marker_letters.h); how the markers of a
// line are found is a fact of the layer (kMarkersByAtSigns, kRanksInLanes).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "converter/translation/chunks.h"
#include "converter/translation/kernels/chain.h"
#include "converter/translation/kernels/lines-inl.h"
#include "converter/translation/marker_letters.h"
#include "converter/translation/simd/layer.h"

MARKCONV_BEGIN_LAYER
namespace simd::MARKCONV_LAYER {

// Why one pass gives the same result as the code-by-code passes: translating
// a marker only turns two "@" into "#", so markers are never made, only
// lost, and every marker of a pass is one of the original line. A marker is
// the text between two neighbouring "@", so two markers compete only when
// they share an "@". A marker that shares neither of its "@" is translated
// whatever the order; the others form chains along the "@" of the line, and a
// marker of a chain is translated exactly when each neighbour that comes
// first (a lower code in the table, or the same code further left) is not.
// A neighbour on the left that comes first is itself translated exactly when
// its own left side lets it (its right side, this marker, comes later), and
// likewise on the right; so the left sides of a chain follow from left to
// right, its right sides from right to left, and a marker is translated when
// both sides let it.

// The positions of the two "@" of a line that has only two.
static void FindTwoAtSigns(const LineMask& at, size_t* open, size_t* close) {
  int found = 0;
  for (int w = 0; w < kWords; ++w) {
    for (uint64_t bits = at[w]; bits != 0; bits &= bits - 1) {
      size_t position = 64 * static_cast<size_t>(w) +
                        static_cast<size_t>(__builtin_ctzll(bits));
      *(found++ == 0 ? open : close) = position;
    }
  }
}

// TranslateMarkers for a text whose only two "@" are at text[open] and
// text[close]: rewrites them when they enclose a code.
static void TranslateLoneMarker(char* text, size_t open, size_t close) {
  size_t length = close - open - 1;
  if ((length == 1 || length == 2) && RankAt(text, open) >= 0) {
    text[open] = '#';
    text[close] = '#';
  }
}

// mask shifted down by shift bits (1 to 63) across words: bit p tells of
// byte p + shift.
static uint64_t Ahead(const LineMask& mask, int word, int shift) {
  return (mask[word] >> shift) | (mask[word + 1] << (64 - shift));
}

// mask shifted up by shift bits across words: bit p tells of byte p - shift.
static uint64_t Behind(const LineMask& mask, int word, int shift) {
  return (mask[word] << shift) |
         (word > 0 ? mask[word - 1] >> (64 - shift) : 0);
}

// TranslateMarkers for a line whose "@" are at the bits of at, found from
// one "@" to the next, where the layer compares few bytes at once
// (kMarkersByAtSigns): a marker lies between two neighbouring "@", and two
// markers share an "@" when one closes where the next opens. A marker is
// blocked from the left when its left neighbour comes first and is not
// blocked from its own left, which one pass from left to right decides, and
// likewise from the right in a pass back; it is translated when blocked from
// neither side. Chosen by masks, not branches: the "@" of marker texts come
// in no order a predictor learns. Unused on the other layers, as are the
// functions of the other way on this one.
[[maybe_unused]] static void TranslateMarkersByAtSigns(char* text, int words,
                                                       const LineMask& at) {
  // By marker; right_first[j + 1]: marker j + 1 shares an "@" with marker j
  // and comes first. Written for every candidate, kept for markers only.
  uint8_t opens[128], lengths[128], blocked_left[128], right_first[129];
  int markers = 0;
  size_t previous_close = ~size_t{0};  // of the last marker
  int previous_rank = 0;
  bool previous_blocked = false;
  // The "@" whose next "@" is 2 or 3 bytes ahead: only they can open a
  // marker, of one letter when it is 2. Each mask is clear in the word after
  // the line.
  LineMask one_letter, two_letters, candidates;
  for (int w = 0; w < words; ++w) {
    const uint64_t next_but_one = Ahead(at, w, 2);
    const uint64_t opening = at[w] & ~Ahead(at, w, 1);
    one_letter[w] = opening & next_but_one;
    two_letters[w] = opening & ~next_but_one & Ahead(at, w, 3);
    candidates[w] = one_letter[w] | two_letters[w];
  }
  candidates[words] = 0;
  for (int w = 0; w < words; ++w) {
    const uint64_t one = one_letter[w];
    // A candidate that shares neither "@" with another is translated when it
    // encloses a code, and takes no part in the chains.
    const uint64_t closing =
        Behind(one_letter, w, 2) | Behind(two_letters, w, 3);
    const uint64_t lone = candidates[w] & ~closing &
                          ~(one & Ahead(candidates, w, 2)) &
                          ~(two_letters[w] & Ahead(candidates, w, 3));
    for (uint64_t bits = lone; bits != 0; bits &= bits - 1) {
      const int bit = __builtin_ctzll(bits);
      size_t open = 64 * static_cast<size_t>(w) + static_cast<size_t>(bit);
      // All ones when it is a marker.
      char chosen =
          static_cast<char>(0 - static_cast<int>(RankAt(text, open) >= 0));
      char* first = text + open;
      char* last = first + 3 - ((one >> bit) & 1);
      *first = static_cast<char>((*first & ~chosen) | ('#' & chosen));
      *last = static_cast<char>((*last & ~chosen) | ('#' & chosen));
    }
    for (uint64_t bits = candidates[w] & ~lone; bits != 0; bits &= bits - 1) {
      const int bit = __builtin_ctzll(bits);
      size_t open = 64 * static_cast<size_t>(w) + static_cast<size_t>(bit);
      size_t length = 2 - ((one >> bit) & 1);
      size_t close = open + length + 1;
      int rank = RankAt(text, open);
      // & and |, which the compiler keeps free of branches.
      bool marker = rank >= 0;
      bool linked = marker & (previous_close == open);
      bool blocked = linked & (previous_rank <= rank) & !previous_blocked;
      opens[markers] = static_cast<uint8_t>(open);
      lengths[markers] = static_cast<uint8_t>(length);
      blocked_left[markers] = blocked;
      right_first[markers] = linked & (rank < previous_rank);
      markers += marker;
      previous_close = marker ? close : previous_close;
      previous_rank = marker ? rank : previous_rank;
      previous_blocked = marker ? blocked : previous_blocked;
    }
  }
  if (markers == 0) return;
  right_first[markers] = 0;
  bool next_blocked = false;  // from the right
  for (int j = markers - 1; j >= 0; --j) {
    bool blocked = (right_first[j + 1] != 0) & !next_blocked;
    next_blocked = blocked;
    // All ones when the marker is translated.
    char chosen = static_cast<char>(
        0 - static_cast<int>((blocked_left[j] == 0) & !blocked));
    char* first = text + opens[j];
    char* last = first + lengths[j] + 1;
    *first = static_cast<char>((*first & ~chosen) | ('#' & chosen));
    *last = static_cast<char>((*last & ~chosen) | ('#' & chosen));
  }
}

// On the other layers markers are found for a whole line at once as bit
// masks, one bit a byte: a line of 255 bytes fits in kWords 64-bit words.

// Writes "#" at the bytes of text whose bits are set in hashes, a chunk at a
// time: no branch per marker. May rewrite the bytes up to the next multiple
// of 64 with their own values.
[[maybe_unused]] static void WriteHashes(char* text, size_t size,
                                         const LineMask& hashes) {
  for (size_t at = 0; at < size; at += kChunkSize) {
    Fill(text + at, hashes[at / kChunkSize], '#');
  }
}

// Where the layer looks bytes up in tables in few instructions
// (kRanksInLanes), the markers of a line are found in lanes: for each byte,
// whether the two bytes after it spell a code, and the key that orders the
// chained markers as their codes' ranks do. Only such a layer offers LookUp,
// Add, Max, LanesUp, FirstLaneInAll, AtMost, Above and NoBitInCommon: the
// functions that use them are templates on the chunk, compiled only where
// they are used.
static_assert(kMarkersByAtSigns || kRanksInLanes,
              "a layer that does not find markers from one \"@\" to the next "
              "looks their codes up in lanes");

// The ranks of a line, by word, and where a code follows.
template <typename LaneChunk>
struct LineRanks {
  // Byte p: the key of the code that bytes p + 1 and p + 2 spell (a letter
  // and "@" for a one-letter code, or "@" and the letter), which grows with
  // its rank; anything where they spell none.
  LaneChunk ranks[kWords];
  // Bit p: bytes p + 1 and p + 2 spell a code.
  LineMask coded;
};

// A byte in every lane: for the test of the bytes a code is spelt with.
template <uint8_t kByte>
alignas(64) inline constexpr auto kEveryByte = [] {
  std::array<char, kChunkSize> bytes{};
  for (char& byte : bytes) byte = static_cast<char>(kByte);
  return bytes;
}();

// The 64 bytes at chunk less kLowestLetter, where the tables of the codes
// (kCodeTables) have their entries for those from kLowestLetter to
// kHighestLetter; the others lie above the span of those, the bytes below
// wrapping round.
template <typename LaneChunk>
[[gnu::always_inline]] inline LaneChunk LetterEntries(const char* chunk) {
  const LaneChunk bytes = Load(chunk);
  return Add(bytes,
             Load(kEveryByte<static_cast<uint8_t>(0 - kLowestLetter)>.data()));
}

// The bits of the 64 bytes at chunk where the two bytes after them spell a
// code. Reads 2 bytes past the chunk. Always inlined, so that the lookups of
// a chunk interleave.
template <typename LaneChunk>
[[gnu::always_inline]] inline uint64_t CodedInChunk(const char* chunk) {
  const LaneChunk first = LetterEntries<LaneChunk>(chunk + 1);
  const LaneChunk second = LetterEntries<LaneChunk>(chunk + 2);
  const LaneChunk span =
      Load(kEveryByte<kHighestLetter - kLowestLetter>.data());
  // The classes hold where both bytes have entries.
  return Bits(AndNot(NoBitInCommon(LookUp<kFirstClasses>(first),
                                   LookUp<kSecondClasses>(second)),
                     AtMost(Max(first, second), span)));
}

// The ranks of the 64 bytes at chunk, as LineRanks holds them. Reads 2 bytes
// past the chunk.
template <typename LaneChunk>
[[gnu::always_inline]] inline LaneChunk RanksOfChunk(const char* chunk) {
  return Add(LookUp<kFirstKeys>(LetterEntries<LaneChunk>(chunk + 1)),
             LookUp<kSecondKeys>(LetterEntries<LaneChunk>(chunk + 2)));
}

// The LineRanks of the kLineWords words of the line at text. Reads 2 bytes
// past its last chunk.
template <int kLineWords, typename LaneChunk = Chunk>
static void RankLine(const char* text, LineRanks<LaneChunk>* line) {
#pragma GCC unroll 4
  for (int w = 0; w < kLineWords; ++w) {
    line->ranks[w] = RanksOfChunk<LaneChunk>(text + kChunkSize * w);
    line->coded[w] = CodedInChunk<LaneChunk>(text + kChunkSize * w);
  }
}

// Bit p: the marker that opens at byte p of a chunk of these ranks comes
// before the marker that closes there in the table (where both are
// markers). The closing one's key lies 3 bytes before its closing "@", of
// one letter or of two, in the chunk before, of ranks before, when p is 0 to
// 2. Keys are below 128 (marker_letters.h).
template <typename LaneChunk>
[[gnu::always_inline]] inline uint64_t OpensFirstInChunk(
    const LaneChunk& before, const LaneChunk& ranks) {
  return Bits(Above(LanesUp<3>(before, ranks), ranks));
}

// The ranks before the first chunk of a text, of ranks first, as
// OpensFirstInChunk reads them: nothing closes at bytes 0 and 1 of a text,
// and a marker that closes at byte 2 opens at byte 0, of one letter, whose
// key lane 0 holds as well (its letter and closing "@").
template <typename LaneChunk>
[[gnu::always_inline]] inline LaneChunk BeforeTheFirst(const LaneChunk& first) {
  return FirstLaneInAll(first);
}

// Bit p of opens_first[w] for each word of a line of the ranks line: the
// marker that opens at byte 64 * w + p comes before the marker that closes
// there in the table (where both are markers).
template <int kLineWords, typename LaneChunk>
static void OpensFirst(const LineRanks<LaneChunk>& line,
                       LineMask* opens_first) {
  LaneChunk before = BeforeTheFirst(line.ranks[0]);
#pragma GCC unroll 4
  for (int w = 0; w < kLineWords; ++w) {
    (*opens_first)[w] = OpensFirstInChunk(before, line.ranks[w]);
    before = line.ranks[w];
  }
}

// The bits of every run of set bits of bits at the first of the run, the
// third, the fifth and so on; for a Chain, or a word where a line's chained
// markers fit in 64.
template <typename ChainBits>
static ChainBits EveryOtherFromTheFirst(ChainBits bits) {
  constexpr ChainBits kEven = ~ChainBits{0} / 3;  // 0x5555...
  ChainBits starts = bits & ~(bits << 1);
  // Adding the starts at even bits carries through their runs and clears
  // them: what is left of bits is the runs that start at odd bits.
  ChainBits odd_runs = bits & (bits + (starts & kEven));
  // The even bits of every run, turned round in the runs that start at odd
  // bits.
  return (bits & kEven) ^ odd_runs;
}

// bits in the opposite order: bit i goes to bit 63 - i.
[[maybe_unused]] static uint64_t Reverse(uint64_t x) {
  x = ((x >> 1) & 0x5555555555555555) | ((x & 0x5555555555555555) << 1);
  x = ((x >> 2) & 0x3333333333333333) | ((x & 0x3333333333333333) << 2);
  x = ((x >> 4) & 0x0F0F0F0F0F0F0F0F) | ((x & 0x0F0F0F0F0F0F0F0F) << 4);
  return __builtin_bswap64(x);
}

// bits in the opposite order: bit i goes to bit 127 - i.
[[maybe_unused]] static Chain Reverse(Chain bits) {
  return (Chain{Reverse(static_cast<uint64_t>(bits))} << 64) |
         Reverse(static_cast<uint64_t>(bits >> 64));
}

// The chained markers that are not translated, from bit j of linked (marker
// j opens where marker j - 1 closes) and of left_first (and marker j - 1
// comes first). Marker j is blocked from the left when marker j - 1 comes
// first and is translated, that is not blocked from its own left; so along a
// run of markers whose left neighbour comes first, every other one is
// blocked, from the first of the run on. Likewise from the right, from the
// last of a run of markers whose right neighbour comes first.
template <typename ChainBits>
static ChainBits Blocked(ChainBits linked, ChainBits left_first) {
  ChainBits right_first = (linked & ~left_first) >> 1;
  return EveryOtherFromTheFirst(left_first) |
         Reverse(EveryOtherFromTheFirst(Reverse(right_first)));
}

// TranslateMarkers for a line of kLineWords words with at least three "@",
// at the bits of at.
template <int kLineWords, typename LaneChunk = Chunk>
static void TranslateMarkersOfWords(char* text, size_t size,
                                    const LineMask& at) {
  LineRanks<LaneChunk> ranks;
  RankLine<kLineWords>(text, &ranks);

  // Markers by the position of their opening "@": a one-letter code where
  // the next "@" but one follows, a two-letter code where the next but two
  // does. Each mask is set word by word; a mask that is looked ahead in is
  // clear in the word after the line.
  LineMask one, two;
#pragma GCC unroll 4
  for (int w = 0; w < kLineWords; ++w) {
    const uint64_t closed_after_one = Ahead(at, w, 2);
    one[w] = at[w] & ranks.coded[w] & closed_after_one;
    two[w] = at[w] & ranks.coded[w] & ~closed_after_one & Ahead(at, w, 3);
  }

  // A marker that shares no "@" is translated. The others form chains,
  // decided below.
  LineMask open, close;
#pragma GCC unroll 4
  for (int w = 0; w < kLineWords; ++w) {
    open[w] = one[w] | two[w];
    close[w] = Behind(one, w, 2) | Behind(two, w, 3);
  }
  LineMask shared, chained, lone_one, lone_two;
#pragma GCC unroll 4
  for (int w = 0; w < kLineWords; ++w) shared[w] = open[w] & close[w];
  shared[kLineWords] = 0;
#pragma GCC unroll 4
  for (int w = 0; w < kLineWords; ++w) {
    chained[w] = (open[w] & shared[w]) | (one[w] & Ahead(shared, w, 2)) |
                 (two[w] & Ahead(shared, w, 3));
    lone_one[w] = one[w] & ~chained[w];
    lone_two[w] = two[w] & ~chained[w];
  }
  LineMask hashes;
#pragma GCC unroll 4
  for (int w = 0; w < kLineWords; ++w) {
    hashes[w] = lone_one[w] | lone_two[w] | Behind(lone_one, w, 2) |
                Behind(lone_two, w, 3);
  }
  uint64_t any_chained = 0;
#pragma GCC unroll 4
  for (int w = 0; w < kLineWords; ++w) any_chained |= chained[w];
  if (any_chained == 0) {
    WriteHashes(text, size, hashes);
    return;
  }

  // The chained markers in order, marker j at bit j of a Chain. Bit j of
  // linked: marker j opens where marker j - 1 closes; of left_first: and
  // marker j - 1 comes first. Only the ranks of the neighbours are compared
  // marker by marker (in lanes, where the layer looks bytes up in tables);
  // the rest is decided for all of them at once, without a branch or a store
  // per marker.
  Chain linked = 0, left_first = 0;
  int first_of_word[kWords + 1];  // the first chained marker of word w
  ScatterMask chain_masks[kWords];
  first_of_word[0] = 0;
#pragma GCC unroll 4
  for (int w = 0; w < kLineWords; ++w) {
    chain_masks[w] = ScatterMaskOf(chained[w]);
    first_of_word[w + 1] = first_of_word[w] + __builtin_popcountll(chained[w]);
  }
  LineMask opens_first;
  OpensFirst<kLineWords>(ranks, &opens_first);
#pragma GCC unroll 4
  for (int w = 0; w < kLineWords; ++w) {
    linked |= Chain{Extract(shared[w], chain_masks[w])} << first_of_word[w];
    left_first |= Chain{Extract(shared[w] & ~opens_first[w], chain_masks[w])}
                  << first_of_word[w];
  }
  // Most lines hold no more than 64 chained markers, decided in one word.
  Chain taken = first_of_word[kLineWords] <= 64
                    ? Chain{~Blocked(static_cast<uint64_t>(linked),
                                     static_cast<uint64_t>(left_first))}
                    : ~Blocked(linked, left_first);
  LineMask taken_one, taken_two;
#pragma GCC unroll 4
  for (int w = 0; w < kLineWords; ++w) {
    uint64_t opening = Deposit(static_cast<uint64_t>(taken >> first_of_word[w]),
                               chain_masks[w]);
    taken_one[w] = opening & one[w];
    taken_two[w] = opening & two[w];
  }
#pragma GCC unroll 4
  for (int w = 0; w < kLineWords; ++w) {
    hashes[w] |= taken_one[w] | taken_two[w] | Behind(taken_one, w, 2) |
                 Behind(taken_two, w, 3);
  }
  WriteHashes(text, size, hashes);
}

// TranslateMarkers for a line of size bytes that holds three "@" or more,
// at the bits of at (clear from the line's end on).
static void TranslateMarkersAt(char* text, size_t size, const LineMask& at) {
  int words = static_cast<int>((size + kChunkSize - 1) / kChunkSize);
  if constexpr (kMarkersByAtSigns) {
    TranslateMarkersByAtSigns(text, words, at);
  } else {
    // With the count of words known, the loops over them unroll and the
    // masks stay in registers.
    switch (words) {
      case 1:
        TranslateMarkersOfWords<1>(text, size, at);
        break;
      case 2:
        TranslateMarkersOfWords<2>(text, size, at);
        break;
      case 3:
        TranslateMarkersOfWords<3>(text, size, at);
        break;
      default:
        TranslateMarkersOfWords<4>(text, size, at);
        break;
    }
  }
}

// Rewrites in place every marker "@code@" of the size (at most 255) bytes at
// text into "#code#", with the result of applying the codes of MarkerCodes
// one after the other, each code's markers from left to right. Reads the
// bytes after text + size up to 2 past the next multiple of 64, which the
// CR LF of the line and the 64 bytes after the text it lies in cover. May
// rewrite those up to the next multiple of 64 with their own values.
static void TranslateMarkers(char* text, size_t size) {
  int words = static_cast<int>((size + kChunkSize - 1) / kChunkSize);
  LineMask at{};
  int at_signs = 0;  // counted as far as 3
  for (int w = 0; w < words; ++w) {
    at[w] =
        Matches(text + kChunkSize * w, '@') & BitsBelow(size - kChunkSize * w);
    uint64_t second = at[w] & (at[w] - 1);
    at_signs += (at[w] != 0) + (second != 0) + ((second & (second - 1)) != 0);
  }
  if (at_signs < 2) return;
  if (at_signs == 2) {
    size_t open = 0, close = 0;
    FindTwoAtSigns(at, &open, &close);
    TranslateLoneMarker(text, open, close);
    return;
  }
  TranslateMarkersAt(text, size, at);
}

// The runs of plain lines: the quick check of a span (lines-inl.h), then the
// translation of the lines of the span that hold markers.

// count + the number of bits of mask, as far as 2.
static int AddUpToTwo(int count, uint64_t mask) {
  int sum = count + (mask != 0) + ((mask & (mask - 1)) != 0);
  return sum < 2 ? sum : 2;
}

// The plain lines at the start of text, one line at a time: the exact rule,
// for text that the quick check of a span refuses.
static size_t TranslatePlainLinesOneByOne(char* text, size_t size) {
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

// Translates a line from its first "@" to its CR at end, whose second "@"
// is at second, and whose third, if any, is at third.
static void TranslateLineOfSpan(char* text, const Span& span, size_t first,
                                size_t second, size_t third, size_t end) {
  // Most lines with markers hold a single one.
  if (third >= end) {
    TranslateLoneMarker(text, first, second);
    return;
  }
  size_t start = LineStart(span, first);
  LineMask at;
  AtSignsOfLine(span, start, end - start, &at);
  TranslateMarkersAt(text + start, end - start, at);
}

// Translates the lines of the first `plain` bytes of a checked span that hold
// two "@" or more.
static void TranslateSpan(char* text, size_t plain, const Span& span) {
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

// Where the layer ranks in lanes, the lines of a checked span are translated
// together, a chunk at a time, rather than line by line: a marker's "@" are
// neighbours, and a line end between two "@" is no code, so the markers and
// chains found across the whole span are those of its lines, and no chain
// crosses a line end. Markers are at most 4 bytes long, so the chunks of a
// span fall into runs that share no marker with other runs.

// The masks of a run of neighbouring chunks of a span, by chunk.
struct SpanMarkers {
  uint64_t one[kSpanChunks];          // opens a marker of one letter
  uint64_t two[kSpanChunks];          // opens a marker of two letters
  uint64_t opens_first[kSpanChunks];  // as OpensFirst gives it
  uint64_t shared[kSpanChunks + 1];   // an "@" that closes one, opens one
  uint64_t chained[kSpanChunks];      // opens a marker that shares an "@"
  // By chained marker of the chunk (at most 32 open in a chunk), and the
  // count of them. right_first: marker j at bit j opens where marker j - 1
  // closes and comes before it in the table; after the pass from the right,
  // the markers blocked from the right, marker count - 1 - i at bit 63 - i
  // (all clear where no pass from the right was needed). blocked: marker j
  // at bit j is blocked from the left.
  uint64_t right_first[kSpanChunks];
  uint64_t blocked[kSpanChunks];
  int count[kSpanChunks];
};

// The blocked markers of a chunk and whether the last of them is blocked.
struct ChunkBlocked {
  uint64_t blocked;
  uint64_t last;  // 0 or 1
};

// Blocked for the first count (0 to 32) markers of a chunk, in a row whose
// first comes right after a marker that is blocked when carried is 1 (the
// next one whose neighbour before it comes first is then translated), from
// first, the markers whose neighbour before them comes first (clear from bit
// count on). A blocked marker before them turns round only the run of first
// that starts at bit 0, so both outcomes are worked out before carried is
// known: from chunk to chunk only the choice between them and the look at
// the last marker wait on the chunk before, and the chunks' steps overlap.
[[gnu::always_inline]] inline ChunkBlocked BlockedAfter(uint64_t first,
                                                        int count,
                                                        uint64_t carried) {
  const uint64_t turned = first & ~(first + 1);  // the run at bit 0
  const uint64_t blocked =
      EveryOtherFromTheFirst(first) ^ ((0 - carried) & turned);
  // Bit count - 1, or none where count is 0.
  return {blocked, ((blocked << 1) >> count) & 1};
}

// Turns round the bits of each of the count words at words (bit i to bit
// 63 - i): a chunk of eight at a time in lanes, the rest one by one.
template <typename LaneChunk>
static void ReverseEachWord(uint64_t* words, size_t count) {
  constexpr size_t kWordsInChunk = kChunkSize / sizeof(uint64_t);
  size_t i = 0;
  for (; i + kWordsInChunk <= count; i += kWordsInChunk) {
    char* at = reinterpret_cast<char*>(words + i);
    const LaneChunk chunk = Load(at);
    Store(at, WordsReversed(chunk));
  }
  for (; i < count; ++i) words[i] = Reverse(words[i]);
}

// Writes "#" at the "@" of the markers of the chunks from `from` to `to`
// (not included) that open at the bits of run.one and run.two, by chunk from
// `from` on: of those that are not chained, and, where any_chained, of the
// chained ones blocked from neither side: run.blocked names those blocked
// from the left, run.right_first those blocked from the right (marker
// count - 1 - i at bit 63 - i, or none).
static void WriteTakenMarkers(char* text, size_t from, size_t to,
                              const SpanMarkers& run, bool any_chained) {
  uint64_t spilt = 0;  // "#" of the chunk before that fall in this one
  for (size_t g = 0; g < to - from; ++g) {
    uint64_t taken = run.one[g] | run.two[g];
    if (any_chained) {
      const uint64_t blocked =
          run.blocked[g] | ((run.right_first[g] >> 1) >> (63 - run.count[g]));
      taken = (taken & ~run.chained[g]) |
              Deposit(~blocked, ScatterMaskOf(run.chained[g]));
    }
    const uint64_t one = taken & run.one[g], two = taken & run.two[g];
    const uint64_t hashes = one | two | (one << 2) | (two << 3) | spilt;
    spilt = (one >> 62) | (two >> 61);
    if (hashes != 0) Fill(text + kChunkSize * (from + g), hashes, '#');
  }
}

// Translates the markers of the chunks from `from` to `to` (not included) of
// a checked span, which hold an "@" each and share no marker with the chunks
// before and after them; the "@" of the span are at_signs, clear from the
// end of its plain lines on.
template <typename LaneChunk = Chunk>
static void TranslateRunOfChunks(char* text, const uint64_t* at_signs,
                                 size_t from, size_t to, SpanMarkers* run) {
  const size_t chunks = to - from;
  // The ranks of the chunk before, looked at only where a marker that
  // closes in a chunk opened in it; set at the first chunk that needs ranks.
  LaneChunk before{};
  uint64_t one_before = 0, two_before = 0, any_shared = 0;
  for (size_t g = 0; g < chunks; ++g) {
    const char* chunk = text + kChunkSize * (from + g);
    const uint64_t coded = CodedInChunk<LaneChunk>(chunk);
    const uint64_t at = at_signs[from + g];
    const uint64_t next = g + 1 < chunks ? at_signs[from + g + 1] : 0;
    const uint64_t closed_after_one = (at >> 2) | (next << 62);
    const uint64_t closed_after_two = (at >> 3) | (next << 61);
    const uint64_t one = at & coded & closed_after_one;
    const uint64_t two = at & coded & ~closed_after_one & closed_after_two;
    const uint64_t closes_one = (one << 2) | (one_before >> 62);
    const uint64_t shared =
        (one | two) & (closes_one | (two << 3) | (two_before >> 61));
    // Ranks are looked up and compared only where markers share an "@",
    // which in most texts none do; from the first such chunk of a run on
    // always, since a branch on each chunk would be mispredicted.
    const uint64_t shared_before = any_shared;
    any_shared |= shared;
    uint64_t opens_first = 0;
    if (any_shared != 0) {
      const LaneChunk ranks = RanksOfChunk<LaneChunk>(chunk);
      if (shared_before == 0) {
        before = g > 0 ? RanksOfChunk<LaneChunk>(chunk - kChunkSize)
                       : BeforeTheFirst(ranks);
      }
      opens_first = OpensFirstInChunk(before, ranks);
      before = ranks;
    }
    // Stored last, so that the ranks are looked up in the bytes already
    // loaded for the codes, which a store before could have changed.
    run->one[g] = one;
    run->two[g] = two;
    run->shared[g] = shared;
    run->opens_first[g] = opens_first;
    one_before = one;
    two_before = two;
  }
  // Most markers of most texts share no "@".
  if (any_shared == 0) {
    WriteTakenMarkers(text, from, to, *run, false);
    return;
  }
  run->shared[chunks] = 0;
  uint64_t carried = 0;  // the last chained marker so far is blocked
  uint64_t any_right_first = 0;
  for (size_t g = 0; g < chunks; ++g) {
    const uint64_t shared = run->shared[g], shared_next = run->shared[g + 1];
    const uint64_t chained =
        shared | (run->one[g] & ((shared >> 2) | (shared_next << 62))) |
        (run->two[g] & ((shared >> 3) | (shared_next << 61)));
    const int count = __builtin_popcountll(chained);
    const ScatterMask scatter = ScatterMaskOf(chained);
    const uint64_t linked = Extract(shared, scatter);
    const uint64_t left_first = Extract(shared & ~run->opens_first[g], scatter);
    // At most 32 markers open in a chunk.
    const ChunkBlocked decided = BlockedAfter(left_first, count, carried);
    run->chained[g] = chained;
    const uint64_t right_first = linked & ~left_first;
    run->right_first[g] = right_first;
    any_right_first |= right_first;
    run->blocked[g] = decided.blocked;
    run->count[g] = count;
    carried = decided.last;
  }
  // From the right, the bits of each chunk reversed, so that its last
  // chained marker comes first: all chunks' bits turned round in lanes
  // before and after, none in the pass. Chains of one code, or in the order
  // of the table, block from the left only. Free of branches on the chunks:
  // in texts of mixed markers they would be mispredicted.
  if (any_right_first != 0) {
    // Marker j of a chunk at bit 63 - j.
    ReverseEachWord<LaneChunk>(run->right_first, chunks);
    carried = 0;
    uint64_t first_right = 0;  // of the first chained marker of the next one
    for (size_t g = chunks; g-- > 0;) {
      const int count = run->count[g];
      const uint64_t turned = run->right_first[g];
      // Bit i: the marker after marker count - 1 - i comes first; after the
      // last one, that is the first chained marker of the next chunk. Bit
      // count, of the first marker, belongs to the chunk before.
      const uint64_t right_first =
          ((turned >> (63 - count)) & ((uint64_t{1} << count) - 1)) |
          first_right;
      first_right = turned >> 63;
      const ChunkBlocked decided = BlockedAfter(right_first, count, carried);
      // Marker count - 1 - i at bit i, in the place of the chunk's
      // right_first, which is read no more.
      run->right_first[g] = decided.blocked;
      carried = decided.last;
    }
    ReverseEachWord<LaneChunk>(run->right_first, chunks);
  }
  // Without a pass from the right, run->right_first is all clear.
  WriteTakenMarkers(text, from, to, *run, true);
}

// TranslateSpan for a layer that ranks in lanes: the runs of chunks that
// hold an "@", each at once.
template <typename LaneChunk = Chunk>
static void TranslateSpanByChunks(char* text, size_t plain, Span& span) {
  // The plain lines may end on the LF after the span's last chunk.
  const size_t last = std::min((plain + kChunkSize - 1) / kChunkSize,
                               span.chunks);  // not included
  if (last == 0) return;
  // Clear past the plain lines, whose "@" belong to lines of the next span.
  if (plain < kChunkSize * last) {
    span.at_signs[last - 1] &= BitsBelow(plain - kChunkSize * (last - 1));
  }
  SpanMarkers run;
  size_t index = 0;
  while (index < span.marked) {
    const size_t from = span.with_at_signs[index];
    if (from >= last) return;
    size_t to = from + 1;
    int at_count = __builtin_popcountll(span.at_signs[from]);
    // A run of one marker so far ends where no marker can cross into the
    // next chunk (from an "@" in its last 3 bytes to one in the first 3 of
    // the next), so that it is translated as one.
    while (++index < span.marked && at_count <= 2 &&
           span.with_at_signs[index] == to && to < last &&
           (span.at_signs[to - 1] >> 61) != 0 && (span.at_signs[to] & 7) != 0) {
      at_count += __builtin_popcountll(span.at_signs[to]);
      ++to;
    }
    if (at_count > 2) {
      // From three "@" on, the run takes every chunk with an "@" that
      // follows without a gap, up to last: the entries of with_at_signs from
      // index on for as long as each is its index plus the offset of chunk
      // `to`. The entries only grow, so one eight on that keeps the offset
      // vouches for the seven between.
      const size_t offset = to - index;
      const size_t end = std::min(span.marked, last - offset);
      size_t next = index;
      while (next + 8 <= end &&
             span.with_at_signs[next + 7] == next + 7 + offset) {
        next += 8;
      }
      while (next < end && span.with_at_signs[next] == next + offset) ++next;
      to += next - index;
      index = next;
      TranslateRunOfChunks<LaneChunk>(text, span.at_signs, from, to, &run);
    } else if (at_count == 2) {
      // Most lines with markers hold a single one.
      size_t open = kNone;
      size_t close = kNone;
      for (size_t k = from; k < to; ++k) {
        for (uint64_t bits = span.at_signs[k]; bits != 0; bits &= bits - 1) {
          size_t position =
              kChunkSize * k + static_cast<size_t>(__builtin_ctzll(bits));
          (open == kNone ? open : close) = position;
        }
      }
      TranslateLoneMarker(text, open, close);
    }
  }
}

// Translates the run of plain lines at the start of the size bytes at text
// and returns its length (see Kernel::translate_plain_lines).
static size_t TranslatePlainLines(char* text, size_t size) {
  Span span;
  size_t done = 0;
  while (done < size) {
    size_t left = size - done;
    size_t length =
        left < kSpanChunks * kChunkSize ? left : kSpanChunks * kChunkSize;
    size_t plain = CheckSpan(text + done, length, length == left, &span);
    if (plain == 0)
      return done + TranslatePlainLinesOneByOne(text + done, left);
    if constexpr (kRanksInLanes) {
      TranslateSpanByChunks(text + done, plain, span);
    } else {
      TranslateSpan(text + done, plain, span);
    }
    done += plain;
  }
  return done;
}

}  // namespace simd::MARKCONV_LAYER
MARKCONV_END_LAYER

#endif  // MARKCONV_CONVERTER_TRANSLATION_KERNELS_MARKERS_INL_H_
