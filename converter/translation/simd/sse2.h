#ifndef MARKCONV_CONVERTER_TRANSLATION_SIMD_SSE2_H_
#define MARKCONV_CONVERTER_TRANSLATION_SIMD_SSE2_H_

#include "converter/translation/simd/instruction_sets.h"

#if MARKCONV_HAS_SSE2
#include <emmintrin.h>

#include <cstdint>

#include "converter/translation/simd/scalar.h"

// The vector layer of 16 lanes on SSE2, the baseline of x86-64; the
// operations are those of simd/scalar.h.
namespace simd::sse2 {

inline constexpr char kName[] = "sse2";
inline constexpr int kLanes = 16;

using Vector = __m128i;

inline Vector Load(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const Vector*>(p));
}
inline void Store(char* p, Vector v) {
  _mm_storeu_si128(reinterpret_cast<Vector*>(p), v);
}
inline Vector Splat(char c) { return _mm_set1_epi8(c); }
inline Vector Zero() { return _mm_setzero_si128(); }
inline Vector Equal(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
inline Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
inline Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
inline Vector AndNot(Vector a, Vector b) { return _mm_andnot_si128(a, b); }
inline uint64_t Bits(Vector v) {
  return static_cast<uint32_t>(_mm_movemask_epi8(v));
}
inline Vector FromBits(uint64_t bits) {
  // Each byte of bits to the eight lanes it stands for, then one bit a lane.
  const Vector bit_of_lane =
      _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  Vector spread =
      _mm_unpacklo_epi64(_mm_set1_epi8(static_cast<char>(bits & 0xFF)),
                         _mm_set1_epi8(static_cast<char>((bits >> 8) & 0xFF)));
  return _mm_cmpeq_epi8(_mm_and_si128(spread, bit_of_lane), bit_of_lane);
}

// SSE2 has no shuffle of bytes by a table, nor a deposit or extraction of
// bits: they go one by one.
using simd::scalar::Deposit;
using simd::scalar::Extract;
using simd::scalar::SpreadEight;

}  // namespace simd::sse2

#endif  // MARKCONV_HAS_SSE2

#endif  // MARKCONV_CONVERTER_TRANSLATION_SIMD_SSE2_H_
