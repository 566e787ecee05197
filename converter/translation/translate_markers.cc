#include "converter/translation/translate_markers.h"

#include <array>
#include <cstdint>

#include "converter/translation/avx2_target.h"
#include "converter/translation/byte_masks.h"
#include "converter/translation/marker_codes.h"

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
// likewise on the right; so one walk from the left and one from the right
// decide a chain.
//
// Markers are found for a whole line at once as bit masks, one bit a byte:
// a line of 255 bytes fits in four 64-bit words.

namespace {

constexpr int kWords = 4;

// Stands for the second letter of a one-letter code.
constexpr size_t kNoSecondLetter = 27;
constexpr size_t kLetterCodes = 32;

// 1 to 26 for the capital letters, 0 for every other byte.
constexpr std::array<uint8_t, 256> kLetterOf = [] {
  std::array<uint8_t, 256> letters{};
  for (int c = 'A'; c <= 'Z'; ++c) {
    letters[static_cast<size_t>(c)] = static_cast<uint8_t>(c - 'A' + 1);
  }
  return letters;
}();

// The place in MarkerCodes of each code, indexed by its letters: first *
// kLetterCodes + second (kNoSecondLetter for a one-letter code); -1 elsewhere.
constexpr std::array<int8_t, kLetterCodes* kLetterCodes> kCodeRanks = [] {
  std::array<int8_t, kLetterCodes * kLetterCodes> ranks{};
  for (int8_t& rank : ranks) rank = -1;
  for (int i = 0; i < kMarkerCodeCount; ++i) {
    const auto& code = MarkerCodes[static_cast<size_t>(i)];
    size_t first = kLetterOf[static_cast<uint8_t>(code.data()[0])];
    size_t second = code.length() == 2
                        ? kLetterOf[static_cast<uint8_t>(code.data()[1])]
                        : kNoSecondLetter;
    ranks[first * kLetterCodes + second] = static_cast<int8_t>(i);
  }
  return ranks;
}();

// The rank of the marker that opens at text[open] and closes at
// text[open + length + 1], where the code has length 1 or 2.
int RankAt(const char* text, size_t open, size_t length) {
  size_t first = kLetterOf[static_cast<uint8_t>(text[open + 1])];
  size_t letter = kLetterOf[static_cast<uint8_t>(text[open + 2])];
  // Chosen by a mask: a branch on the length would be mispredicted.
  size_t two = size_t{0} - static_cast<size_t>(length == 2);
  size_t second = (letter & two) | (kNoSecondLetter & ~two);
  return kCodeRanks[first * kLetterCodes + second];
}

// Bit masks of a line, one word per 64 bytes and a last word of zeros.
using LineMask = std::array<uint64_t, kWords + 1>;

// mask shifted down by shift bits (1 to 63) across words: bit p tells of
// byte p + shift.
uint64_t Ahead(const LineMask& mask, int word, int shift) {
  return (mask[word] >> shift) | (mask[word + 1] << (64 - shift));
}

// mask shifted up by shift bits across words: bit p tells of byte p - shift.
uint64_t Behind(const LineMask& mask, int word, int shift) {
  return (mask[word] << shift) |
         (word > 0 ? mask[word - 1] >> (64 - shift) : 0);
}

// The byte classes that markers are made of.
struct Classes {
  LineMask one_letter, pair_first, t, d, c, nfl, nfla, dmy, admyt;
};

#define MARKCONV_KERNEL "converter/translation/classify.inc"
#include "converter/translation/instruction_sets.inc"

// Classify for the processor at hand.
void Classify(const char* line, int words, Classes* classes) {
#if MARKCONV_HAS_AVX2_VARIANT
  if (HasAvx2()) return avx2::Classify(line, words, classes);
#endif
  baseline::Classify(line, words, classes);
}

// The positions of the two "@" of a line that has only two.
void FindTwoAtSigns(const LineMask& at, size_t* open, size_t* close) {
  int found = 0;
  for (int w = 0; w < kWords; ++w) {
    for (uint64_t bits = at[w]; bits != 0; bits &= bits - 1) {
      size_t position = 64 * static_cast<size_t>(w) +
                        static_cast<size_t>(__builtin_ctzll(bits));
      *(found++ == 0 ? open : close) = position;
    }
  }
}

// Writes "#" at the bytes of text whose bits are set in hashes.
void WriteHashes(char* text, size_t size, const LineMask& hashes) {
#if defined(__SSE2__)
  // 16 bytes at a time, each blended by its bit: no branch per marker.
  const __m128i bit_of_byte =
      _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m128i hash = _mm_set1_epi8('#');
  for (size_t part = 0; part * 16 < size; ++part) {
    uint64_t bits = hashes[part / 4] >> (16 * (part % 4));
    __m128i spread = _mm_unpacklo_epi64(
        _mm_set1_epi8(static_cast<char>(bits & 0xFF)),
        _mm_set1_epi8(static_cast<char>((bits >> 8) & 0xFF)));
    __m128i chosen =
        _mm_cmpeq_epi8(_mm_and_si128(spread, bit_of_byte), bit_of_byte);
    __m128i* place = reinterpret_cast<__m128i*>(text + 16 * part);
    __m128i bytes = _mm_loadu_si128(place);
    _mm_storeu_si128(place, _mm_or_si128(_mm_andnot_si128(chosen, bytes),
                                         _mm_and_si128(chosen, hash)));
  }
#else
  for (int w = 0; w < kWords; ++w) {
    for (uint64_t bits = hashes[w]; bits != 0; bits &= bits - 1) {
      text[64 * w + __builtin_ctzll(bits)] = '#';
    }
  }
  (void)size;
#endif
}

}  // namespace

void TranslateMarkers(char* text, size_t size) {
  int words = static_cast<int>((size + kChunkSize - 1) / kChunkSize);
  LineMask at{};
  int at_signs = 0;  // counted as far as 3
  for (int w = 0; w < words; ++w) {
    at[w] =
        ScanAtSigns(text + kChunkSize * w) & BitsBelow(size - kChunkSize * w);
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

  Classes classes;
  Classify(text, words, &classes);

  // Markers by the position of their opening "@".
  LineMask pair{}, one{}, two{};
  for (int w = 0; w < words; ++w) {
    pair[w] = (classes.pair_first[w] & Ahead(classes.nfl, w, 1)) |
              (classes.t[w] & Ahead(classes.nfla, w, 1)) |
              (classes.d[w] & Ahead(classes.dmy, w, 1)) |
              (classes.c[w] & Ahead(classes.admyt, w, 1));
  }
  for (int w = 0; w < words; ++w) {
    one[w] = at[w] & Ahead(classes.one_letter, w, 1) & Ahead(at, w, 2);
    two[w] = at[w] & Ahead(pair, w, 1) & Ahead(at, w, 3);
  }

  // A marker that shares no "@" is translated. The others form chains,
  // decided by a walk from the left and one from the right.
  LineMask open{}, close{};
  for (int w = 0; w < words; ++w) {
    open[w] = one[w] | two[w];
    close[w] = Behind(one, w, 2) | Behind(two, w, 3);
  }
  LineMask shared{}, chained{}, lone_one{}, lone_two{};
  for (int w = 0; w < words; ++w) shared[w] = open[w] & close[w];
  for (int w = 0; w < words; ++w) {
    chained[w] = (open[w] & shared[w]) | (one[w] & Ahead(shared, w, 2)) |
                 (two[w] & Ahead(shared, w, 3));
    lone_one[w] = one[w] & ~chained[w];
    lone_two[w] = two[w] & ~chained[w];
  }
  LineMask hashes{};
  for (int w = 0; w < words; ++w) {
    hashes[w] = lone_one[w] | lone_two[w] | Behind(lone_one, w, 2) |
                Behind(lone_two, w, 3);
  }

  // The chained markers in order; linked[j]: marker j opens where marker
  // j - 1 closes. The walks use no branches: the data would mispredict them.
  uint8_t opening[128], closing[128];
  int8_t rank[128];
  bool linked[129], free_on_left[128];
  int count = 0;
  for (int w = 0; w < words; ++w) {
    for (uint64_t bits = chained[w]; bits != 0; bits &= bits - 1) {
      int bit = __builtin_ctzll(bits);
      size_t position = 64 * static_cast<size_t>(w) + static_cast<size_t>(bit);
      size_t length = 2 - ((one[w] >> bit) & 1);
      opening[count] = static_cast<uint8_t>(position);
      closing[count] = static_cast<uint8_t>(position + length + 1);
      rank[count] = static_cast<int8_t>(RankAt(text, position, length));
      linked[count] = (shared[w] >> bit) & 1;
      ++count;
    }
  }
  linked[count] = false;
  for (int j = 0; j < count; ++j) {
    free_on_left[j] = !linked[j] | (j > 0 && rank[j - 1] > rank[j]) |
                      (j > 0 && !free_on_left[j - 1]);
  }
  bool free_on_right = true;
  for (int j = count - 1; j >= 0; --j) {
    free_on_right = !linked[j + 1] | (j + 1 < count && rank[j + 1] >= rank[j]) |
                    !free_on_right;
    uint64_t taken = free_on_left[j] & free_on_right;
    hashes[opening[j] / 64] |= taken << (opening[j] % 64);
    hashes[closing[j] / 64] |= taken << (closing[j] % 64);
  }
  WriteHashes(text, size, hashes);
}

void TranslateLoneMarker(char* text, size_t open, size_t close) {
  size_t length = close - open - 1;
  if ((length == 1 || length == 2) && RankAt(text, open, length) >= 0) {
    text[open] = '#';
    text[close] = '#';
  }
}
