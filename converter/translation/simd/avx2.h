#ifndef MARKCONV_CONVERTER_TRANSLATION_SIMD_AVX2_H_
#define MARKCONV_CONVERTER_TRANSLATION_SIMD_AVX2_H_

// Compiled on x86-64 for the processors that have it, between
// MARKCONV_BEGIN_AVX2 and MARKCONV_END_AVX2, so that the program as a whole
// still needs no more than the baseline; kernels.cc runs it only where the
// processor and the operating system have what it was compiled for.
// _Pragma takes one string literal, which must not be split.
// clang-format off
#if defined(__x86_64__)
#define MARKCONV_HAS_AVX2 1
#if defined(__clang__)
#define MARKCONV_BEGIN_AVX2 _Pragma("clang attribute push(__attribute__((target(\"avx2,bmi,bmi2,popcnt\"))), apply_to = function)")
#define MARKCONV_END_AVX2 _Pragma("clang attribute pop")
#else
#define MARKCONV_BEGIN_AVX2 \
  _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,bmi,bmi2,popcnt\")")
#define MARKCONV_END_AVX2 _Pragma("GCC pop_options")
#endif
#else
#define MARKCONV_HAS_AVX2 0
#endif
// clang-format on

#if MARKCONV_HAS_AVX2
#include <immintrin.h>

#include <array>
#include <bit>
#include <cstdint>

#include "converter/translation/simd/spread.h"

MARKCONV_BEGIN_AVX2
// The vector layer of AVX2, with BMI2 for Deposit and Extract: a chunk is two
// vectors of 32 bytes. The operations are those of simd/scalar.h. Only for
// code between MARKCONV_BEGIN_AVX2 and MARKCONV_END_AVX2.
namespace simd::avx2 {

inline constexpr char kName[] = "avx2";

// How the kernel's code finds markers on this layer (kernels/markers-inl.h):
// by classifying all bytes of a line; the ranks of chained markers are
// compared in lanes, looked up in tables of 32 a half at a time, which on
// chains and dense text costs less than taking the chained markers one by
// one.
inline constexpr bool kMarkersByAtSigns = false;
inline constexpr bool kRanksInLanes = true;

struct Chunk {
  __m256i halves[2];
};
// All ones in the bytes that hold.
using Lanes = Chunk;

inline Chunk Load(const char* p) {
  return {{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32))}};
}
inline void Store(char* p, const Chunk& chunk) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), chunk.halves[0]);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), chunk.halves[1]);
}
inline Lanes Equal(const Chunk& chunk, char c) {
  const __m256i splat = _mm256_set1_epi8(c);
  return {{_mm256_cmpeq_epi8(chunk.halves[0], splat),
           _mm256_cmpeq_epi8(chunk.halves[1], splat)}};
}
inline Lanes NoLanes() {
  return {{_mm256_setzero_si256(), _mm256_setzero_si256()}};
}
inline Lanes Or(const Lanes& a, const Lanes& b) {
  return {{_mm256_or_si256(a.halves[0], b.halves[0]),
           _mm256_or_si256(a.halves[1], b.halves[1])}};
}
inline Lanes And(const Lanes& a, const Lanes& b) {
  return {{_mm256_and_si256(a.halves[0], b.halves[0]),
           _mm256_and_si256(a.halves[1], b.halves[1])}};
}
inline Lanes AndNot(const Lanes& a, const Lanes& b) {
  return {{_mm256_andnot_si256(a.halves[0], b.halves[0]),
           _mm256_andnot_si256(a.halves[1], b.halves[1])}};
}
inline uint64_t Bits(const Lanes& lanes) {
  return uint64_t{
             static_cast<uint32_t>(_mm256_movemask_epi8(lanes.halves[0]))} |
         uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(lanes.halves[1]))}
             << 32;
}

// The lanes of the set bits of bits, the inverse of Bits.
inline Lanes LanesOf(uint64_t bits) {
  // The four bytes of a half's bits in every 32-bit part; each 16-lane half
  // picks the two it stands for, each byte to eight lanes, then one bit a
  // lane.
  const __m256i byte_of_lane =
      _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                       2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i bit_of_lane =
      _mm256_set1_epi64x(static_cast<int64_t>(0x8040201008040201));
  Lanes lanes;
  for (int i = 0; i < 2; ++i) {
    __m256i spread = _mm256_shuffle_epi8(
        _mm256_set1_epi32(
            static_cast<int>(static_cast<uint32_t>(bits >> (32 * i)))),
        byte_of_lane);
    lanes.halves[i] =
        _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit_of_lane), bit_of_lane);
  }
  return lanes;
}

inline void Fill(char* p, uint64_t bits, char c) {
  const __m256i splat = _mm256_set1_epi8(c);
  const Lanes chosen = LanesOf(bits);
  for (int i = 0; i < 2; ++i) {
    __m256i* at = reinterpret_cast<__m256i*>(p + 32 * i);
    _mm256_storeu_si256(at, _mm256_blendv_epi8(_mm256_loadu_si256(at), splat,
                                               chosen.halves[i]));
  }
}

// A table of 32 looked up 16 entries at a time, for both 16-byte lanes of
// a vector: its first 16 entries, then its last 16 XORed with those. A lane
// whose index lies in the first 16 gets zero from the second, where its
// index less 16 is negative; one in the last 16 gets both, whose XOR is its
// entry.
template <const std::array<uint8_t, 32>& kTable>
alignas(32) inline constexpr auto kLookUpHalves = [] {
  std::array<std::array<uint8_t, 32>, 2> halves{};
  for (size_t i = 0; i < 32; ++i) {
    halves[0][i] = kTable[i % 16];
    halves[1][i] = static_cast<uint8_t>(kTable[16 + i % 16] ^ kTable[i % 16]);
  }
  return halves;
}();

inline __m256i LoadVector(const std::array<uint8_t, 32>& bytes) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes.data()));
}

// The bytes of kTable at the bytes of indices below 32; anything at the
// others. Always inlined, so that the steps of all lookups of a chunk
// interleave.
template <const std::array<uint8_t, 32>& kTable>
[[gnu::always_inline]] inline Chunk LookUp(const Chunk& indices) {
  constexpr auto& kHalves = kLookUpHalves<kTable>;
  const __m256i sixteen = _mm256_set1_epi8(16);
  Chunk found;
  for (int i = 0; i < 2; ++i) {
    const __m256i index = indices.halves[i];
    found.halves[i] =
        _mm256_xor_si256(_mm256_shuffle_epi8(LoadVector(kHalves[0]), index),
                         _mm256_shuffle_epi8(LoadVector(kHalves[1]),
                                             _mm256_sub_epi8(index, sixteen)));
  }
  return found;
}
inline Chunk Add(const Chunk& a, const Chunk& b) {
  return {{_mm256_add_epi8(a.halves[0], b.halves[0]),
           _mm256_add_epi8(a.halves[1], b.halves[1])}};
}
// chunk moved up by kShift lanes, the last kShift lanes of before in its
// first ones.
template <int kShift>
Chunk LanesUp(const Chunk& before, const Chunk& chunk) {
  // Each half of chunk behind the 16 bytes before it: the byte shift works
  // within the two 16-byte lanes of a vector.
  const __m256i ahead_of_low =
      _mm256_permute2x128_si256(before.halves[1], chunk.halves[0], 0x21);
  const __m256i ahead_of_high =
      _mm256_permute2x128_si256(chunk.halves[0], chunk.halves[1], 0x21);
  return {{_mm256_alignr_epi8(chunk.halves[0], ahead_of_low, 16 - kShift),
           _mm256_alignr_epi8(chunk.halves[1], ahead_of_high, 16 - kShift)}};
}
// The first byte of chunk in every lane.
inline Chunk FirstLaneInAll(const Chunk& chunk) {
  const __m256i first =
      _mm256_broadcastb_epi8(_mm256_castsi256_si128(chunk.halves[0]));
  return {{first, first}};
}
// The larger byte of a and b in each lane, unsigned.
inline Chunk Max(const Chunk& a, const Chunk& b) {
  return {{_mm256_max_epu8(a.halves[0], b.halves[0]),
           _mm256_max_epu8(a.halves[1], b.halves[1])}};
}
// The lanes where the byte of a is at most that of b, unsigned.
inline Lanes AtMost(const Chunk& a, const Chunk& b) {
  return {{_mm256_cmpeq_epi8(_mm256_min_epu8(a.halves[0], b.halves[0]),
                             a.halves[0]),
           _mm256_cmpeq_epi8(_mm256_min_epu8(a.halves[1], b.halves[1]),
                             a.halves[1])}};
}
// The lanes where the byte of a is above that of b, where both are below
// 128 (a signed compare, in one step); anything at others.
inline Lanes Above(const Chunk& a, const Chunk& b) {
  return {{_mm256_cmpgt_epi8(a.halves[0], b.halves[0]),
           _mm256_cmpgt_epi8(a.halves[1], b.halves[1])}};
}
// The lanes where a and b have no set bit in common.
inline Lanes NoBitInCommon(const Chunk& a, const Chunk& b) {
  const __m256i zero = _mm256_setzero_si256();
  return {
      {_mm256_cmpeq_epi8(_mm256_and_si256(a.halves[0], b.halves[0]), zero),
       _mm256_cmpeq_epi8(_mm256_and_si256(a.halves[1], b.halves[1]), zero)}};
}

// The eight 64-bit words of chunk, each with its bits in the opposite order
// (bit i to bit 63 - i): the bytes of each word turned round, then the bits
// of each byte by a table of nibbles.
inline Chunk WordsReversed(const Chunk& chunk) {
  const __m256i byte_order =
      _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,  //
                       7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
  // Nibble n with its bits reversed, in the low half of a byte and in the
  // high one.
  const __m256i low =
      _mm256_setr_epi8(0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15,  //
                       0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15);
  const __m256i high = _mm256_slli_epi16(low, 4);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  Chunk reversed;
  for (int i = 0; i < 2; ++i) {
    const __m256i bytes = _mm256_shuffle_epi8(chunk.halves[i], byte_order);
    reversed.halves[i] = _mm256_or_si256(
        _mm256_shuffle_epi8(high, _mm256_and_si256(bytes, nibble)),
        _mm256_shuffle_epi8(
            low, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble)));
  }
  return reversed;
}

static_assert(sizeof(kSpreads[0]) == 16, "the rows of kSpreads follow on");
// A group of 8 bytes at a time, the fill behind them in one 16-byte vector,
// spread by a shuffle by its row of kSpreads: less to do between groups than
// with two groups in the lanes of one vector.
inline void Spread(char* to, const char* from, uint64_t after, char fill) {
  const __m128i fills =
      _mm_set_epi64x(static_cast<int64_t>(uint64_t{0x0101010101010101} *
                                          static_cast<uint8_t>(fill)),
                     0);
#pragma GCC unroll 8
  for (int group = 0; group < 8; ++group) {
    // The group's 8 bits times 16, the offset of its row: one rotation and
    // one AND; they have the same count of set bits.
    const uint64_t row = std::rotr(after, 8 * group - 4) & 0xFF0;
    const __m128i bytes = _mm_or_si128(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + 8 * group)),
        fills);
    const __m128i order = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
        reinterpret_cast<const char*>(kSpreads.data()) + row));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                     _mm_shuffle_epi8(bytes, order));
    to += 8 + __builtin_popcountll(row);
  }
}

using ScatterMask = uint64_t;
inline ScatterMask ScatterMaskOf(uint64_t mask) { return mask; }
inline uint64_t Deposit(uint64_t bits, uint64_t mask) {
  return _pdep_u64(bits, mask);
}
inline uint64_t Extract(uint64_t bits, uint64_t mask) {
  return _pext_u64(bits, mask);
}

}  // namespace simd::avx2
MARKCONV_END_AVX2

#endif  // MARKCONV_HAS_AVX2

#endif  // MARKCONV_CONVERTER_TRANSLATION_SIMD_AVX2_H_
