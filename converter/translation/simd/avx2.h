#ifndef MARKCONV_CONVERTER_TRANSLATION_SIMD_AVX2_H_
#define MARKCONV_CONVERTER_TRANSLATION_SIMD_AVX2_H_

#include "converter/translation/simd/instruction_sets.h"

#if MARKCONV_HAS_AVX2
#include <immintrin.h>

#include <array>
#include <cstdint>

// The vector layer of 32 lanes on AVX2, with BMI2 for Deposit and Extract; the
// operations are those of simd/scalar.h. Only for code between
// MARKCONV_BEGIN_AVX2 and MARKCONV_END_AVX2.
namespace simd::avx2 {

// For each mask of 8 bits, the shuffle that spreads 8 bytes over 8 +
// popcount(mask) places with byte 8 (the fill) after each byte whose bit is
// set.
inline constexpr std::array<std::array<int8_t, 16>, 256> kSpreads = [] {
  std::array<std::array<int8_t, 16>, 256> spreads{};
  for (size_t mask = 0; mask < 256; ++mask) {
    size_t at = 0;
    for (int8_t& lane : spreads[mask]) lane = 8;
    for (int i = 0; i < 8; ++i) {
      spreads[mask][at++] = static_cast<int8_t>(i);
      at += (mask >> i) & 1;
    }
  }
  return spreads;
}();

}  // namespace simd::avx2

MARKCONV_BEGIN_AVX2
namespace simd::avx2 {

inline constexpr char kName[] = "avx2";
inline constexpr int kLanes = 32;

using Vector = __m256i;

inline Vector Load(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const Vector*>(p));
}
inline void Store(char* p, Vector v) {
  _mm256_storeu_si256(reinterpret_cast<Vector*>(p), v);
}
inline Vector Splat(char c) { return _mm256_set1_epi8(c); }
inline Vector Zero() { return _mm256_setzero_si256(); }
inline Vector Equal(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
inline Vector And(Vector a, Vector b) { return _mm256_and_si256(a, b); }
inline Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
inline Vector AndNot(Vector a, Vector b) { return _mm256_andnot_si256(a, b); }
inline uint64_t Bits(Vector v) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(v));
}
inline Vector FromBits(uint64_t bits) {
  // The four bytes of bits in every 32-bit part; each 16-lane half picks the
  // two it stands for, each byte to eight lanes, then one bit a lane.
  const Vector byte_of_lane =
      _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                       2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const Vector bit_of_lane =
      _mm256_set1_epi64x(static_cast<int64_t>(0x8040201008040201));
  Vector spread = _mm256_shuffle_epi8(
      _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(bits))),
      byte_of_lane);
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit_of_lane), bit_of_lane);
}
inline uint64_t Deposit(uint64_t bits, uint64_t mask) {
  return _pdep_u64(bits, mask);
}
inline uint64_t Extract(uint64_t bits, uint64_t mask) {
  return _pext_u64(bits, mask);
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

}  // namespace simd::avx2
MARKCONV_END_AVX2

#endif  // MARKCONV_HAS_AVX2

#endif  // MARKCONV_CONVERTER_TRANSLATION_SIMD_AVX2_H_
