#ifndef MARKCONV_CONVERTER_TRANSLATION_SIMD_AVX512_H_
#define MARKCONV_CONVERTER_TRANSLATION_SIMD_AVX512_H_

// Compiled on x86-64 for the processors that have it, between
// MARKCONV_BEGIN_AVX512 and MARKCONV_END_AVX512, so that the program as a whole
// still needs no more than the baseline; kernels.cc runs it only where the
// processor and the operating system have what it was compiled for.
// _Pragma takes one string literal, which must not be split.
// clang-format off
#if defined(__x86_64__)
#define MARKCONV_HAS_AVX512 1
#if defined(__clang__)
#define MARKCONV_BEGIN_AVX512 _Pragma("clang attribute push(__attribute__((target(\"avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt\"))), apply_to = function)")
#define MARKCONV_END_AVX512 _Pragma("clang attribute pop")
#else
#define MARKCONV_BEGIN_AVX512 \
  _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt\")")
#define MARKCONV_END_AVX512 _Pragma("GCC pop_options")
#endif
#else
#define MARKCONV_HAS_AVX512 0
#endif
// clang-format on

#if MARKCONV_HAS_AVX512
#include <immintrin.h>

#include <array>
#include <cstdint>

MARKCONV_BEGIN_AVX512
// The vector layer of AVX-512 BW with VBMI2 and BMI2: a chunk is one vector,
// and a compare gives its mask of 64 bits at once. The operations are those
// of simd/scalar.h. Only for code between MARKCONV_BEGIN_AVX512 and
// MARKCONV_END_AVX512.
namespace simd::avx512 {

inline constexpr char kName[] = "avx512";

// How the kernel's code finds markers on this layer (kernels/markers-inl.h):
// by classifying all bytes of a line; a byte looked up in a table of 32 is
// one instruction here, so the ranks of chained markers are compared in
// lanes.
inline constexpr bool kMarkersByAtSigns = false;
inline constexpr bool kRanksInLanes = true;

using Chunk = __m512i;
using Lanes = __mmask64;

inline Chunk Load(const char* p) { return _mm512_loadu_si512(p); }
inline void Store(char* p, Chunk chunk) { _mm512_storeu_si512(p, chunk); }
inline Lanes Equal(Chunk chunk, char c) {
  return _mm512_cmpeq_epi8_mask(chunk, _mm512_set1_epi8(c));
}
inline Lanes NoLanes() { return 0; }
inline Lanes Or(Lanes a, Lanes b) { return a | b; }
inline Lanes And(Lanes a, Lanes b) { return a & b; }
inline Lanes AndNot(Lanes a, Lanes b) { return ~a & b; }
inline uint64_t Bits(Lanes lanes) { return lanes; }

// Only the bytes picked are written.
inline void Fill(char* p, uint64_t bits, char c) {
  _mm512_mask_storeu_epi8(p, bits, _mm512_set1_epi8(c));
}

// The bytes land where an expansion puts them: the places of the output
// bytes that come from the chunk are found by the bits, and the rest is fill.
inline void Spread(char* to, const char* from, uint64_t after, char fill) {
  // For each half of the chunk, byte i at bit 2i and its fill, if any, at
  // bit 2i + 1; packing the places taken gives the bytes of the chunk as
  // ones and the fills as zeros, in output order.
  constexpr uint64_t kBytes = 0x5555555555555555;
  constexpr uint64_t kFills = 0xAAAAAAAAAAAAAAAA;
  uint64_t low =
      _pext_u64(kBytes, kBytes | _pdep_u64(after & 0xFFFFFFFF, kFills));
  uint64_t high = _pext_u64(kBytes, kBytes | _pdep_u64(after >> 32, kFills));
  // The output of the low half takes 32 to 64 places.
  unsigned low_size =
      32 + static_cast<unsigned>(__builtin_popcountll(after & 0xFFFFFFFF));
  uint64_t first = low | ((high << (low_size - 32)) << 32);
  uint64_t second = high >> (64 - low_size);
  const Chunk bytes = Load(from);
  const Chunk fills = _mm512_set1_epi8(fill);
  Store(to, _mm512_mask_expand_epi8(fills, first, bytes));
  // The bytes not placed in the first 64, moved to the start.
  uint64_t placed = static_cast<uint64_t>(__builtin_popcountll(first));
  uint64_t rest = placed == 64 ? 0 : ~uint64_t{0} << placed;
  Store(to + 64, _mm512_mask_expand_epi8(
                     fills, second, _mm512_maskz_compress_epi8(rest, bytes)));
}

// A table of 32 twice, for an index's low 6 bits.
template <const std::array<uint8_t, 32>& kTable>
alignas(64) inline constexpr auto kTableTwice = [] {
  std::array<uint8_t, 64> twice{};
  for (size_t i = 0; i < 64; ++i) twice[i] = kTable[i % 32];
  return twice;
}();

// The bytes of kTable at the bytes of indices below 32; anything at the
// others.
template <const std::array<uint8_t, 32>& kTable>
Chunk LookUp(Chunk indices) {
  const Chunk table =
      Load(reinterpret_cast<const char*>(kTableTwice<kTable>.data()));
  return _mm512_permutex2var_epi8(table, indices, table);
}
inline Chunk Add(Chunk a, Chunk b) { return _mm512_add_epi8(a, b); }
// chunk moved up by kShift lanes, the last kShift lanes of before in its
// first ones.
template <int kShift>
Chunk LanesUp(Chunk before, Chunk chunk) {
  // Index i - kShift, which wraps around to the top lanes of before.
  alignas(64) static constexpr auto kFrom = [] {
    std::array<uint8_t, 64> from{};
    for (int i = 0; i < 64; ++i)
      from[i] = static_cast<uint8_t>((i - kShift) & 127);
    return from;
  }();
  return _mm512_permutex2var_epi8(
      chunk, Load(reinterpret_cast<const char*>(kFrom.data())), before);
}
// The first byte of chunk in every lane (by a permutation with a mask: GCC
// takes the one without for a read of a vector never set).
inline Chunk FirstLaneInAll(Chunk chunk) {
  return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, _mm512_setzero_si512(),
                                       chunk);
}
// The larger byte of a and b in each lane, unsigned.
inline Chunk Max(Chunk a, Chunk b) { return _mm512_max_epu8(a, b); }
// The lanes where the byte of a is at most that of b, unsigned.
inline Lanes AtMost(Chunk a, Chunk b) { return _mm512_cmple_epu8_mask(a, b); }
// The lanes where the byte of a is above that of b (of every byte here; the
// layers promise it of bytes below 128).
inline Lanes Above(Chunk a, Chunk b) { return _mm512_cmpgt_epu8_mask(a, b); }
// The lanes where a and b have no set bit in common.
inline Lanes NoBitInCommon(Chunk a, Chunk b) {
  return _mm512_testn_epi8_mask(a, b);
}

// The eight 64-bit words of chunk, each with its bits in the opposite order
// (bit i to bit 63 - i): the bytes of each word turned round, then the bits
// of each byte by a table of nibbles.
inline Chunk WordsReversed(Chunk chunk) {
  alignas(64) static constexpr auto kByteOrder = [] {
    std::array<uint8_t, 64> order{};
    for (int i = 0; i < 64; ++i) order[i] = static_cast<uint8_t>(i ^ 7);
    return order;
  }();
  // Nibble n with its bits reversed, in the low half of a byte.
  alignas(64) static constexpr auto kLow = [] {
    std::array<uint8_t, 64> low{};
    for (int i = 0; i < 64; ++i) {
      const int n = i % 16;
      low[i] = static_cast<uint8_t>(((n & 1) << 3) | ((n & 2) << 1) |
                                    ((n & 4) >> 1) | ((n & 8) >> 3));
    }
    return low;
  }();
  const Chunk low = Load(reinterpret_cast<const char*>(kLow.data()));
  const Chunk high = _mm512_slli_epi16(low, 4);
  const Chunk nibble = _mm512_set1_epi8(0x0F);
  const Chunk bytes = _mm512_shuffle_epi8(
      chunk, Load(reinterpret_cast<const char*>(kByteOrder.data())));
  return _mm512_or_si512(
      _mm512_shuffle_epi8(high, _mm512_and_si512(bytes, nibble)),
      _mm512_shuffle_epi8(
          low, _mm512_and_si512(_mm512_srli_epi16(bytes, 4), nibble)));
}

using ScatterMask = uint64_t;
inline ScatterMask ScatterMaskOf(uint64_t mask) { return mask; }
inline uint64_t Deposit(uint64_t bits, uint64_t mask) {
  return _pdep_u64(bits, mask);
}
inline uint64_t Extract(uint64_t bits, uint64_t mask) {
  return _pext_u64(bits, mask);
}

}  // namespace simd::avx512
MARKCONV_END_AVX512

#endif  // MARKCONV_HAS_AVX512

#endif  // MARKCONV_CONVERTER_TRANSLATION_SIMD_AVX512_H_
