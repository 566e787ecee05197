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
// compared one by one, as no byte is looked up in a table in lanes.
inline constexpr bool kMarkersByAtSigns = false;
inline constexpr bool kRanksInLanes = false;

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

inline void Fill(char* p, uint64_t bits, char c) {
  // The four bytes of a half's bits in every 32-bit part; each 16-lane half
  // picks the two it stands for, each byte to eight lanes, then one bit a
  // lane.
  const __m256i byte_of_lane =
      _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                       2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i bit_of_lane =
      _mm256_set1_epi64x(static_cast<int64_t>(0x8040201008040201));
  const __m256i splat = _mm256_set1_epi8(c);
  for (int i = 0; i < 2; ++i) {
    __m256i* at = reinterpret_cast<__m256i*>(p + 32 * i);
    __m256i spread = _mm256_shuffle_epi8(
        _mm256_set1_epi32(
            static_cast<int>(static_cast<uint32_t>(bits >> (32 * i)))),
        byte_of_lane);
    __m256i chosen =
        _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit_of_lane), bit_of_lane);
    _mm256_storeu_si256(
        at, _mm256_blendv_epi8(_mm256_loadu_si256(at), splat, chosen));
  }
}

inline void SpreadEight(char* to, const char* from, unsigned mask, char fill) {
  __m128i bytes = _mm_unpacklo_epi64(
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)),
      _mm_set1_epi8(fill));
  __m128i order =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSpreads[mask].data()));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                   _mm_shuffle_epi8(bytes, order));
}
inline void Spread(char* to, const char* from, uint64_t after, char fill) {
  for (int group = 0; group < 8; ++group) {
    unsigned mask = static_cast<unsigned>(after >> (8 * group)) & 0xFF;
    SpreadEight(to, from + 8 * group, mask, fill);
    to += 8 + __builtin_popcount(mask);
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
