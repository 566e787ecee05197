#ifndef MARKCONV_CONVERTER_TRANSLATION_SIMD_SSE2_H_
#define MARKCONV_CONVERTER_TRANSLATION_SIMD_SSE2_H_

// Compiled on x86-64, whose baseline it is.
#if defined(__x86_64__)
#define MARKCONV_HAS_SSE2 1
#define MARKCONV_BEGIN_SSE2
#define MARKCONV_END_SSE2
#else
#define MARKCONV_HAS_SSE2 0
#endif

#if MARKCONV_HAS_SSE2
#include <emmintrin.h>

#include <cstdint>

#include "converter/translation/simd/bit_scatter.h"
#include "converter/translation/simd/spread.h"

// The vector layer of SSE2, the baseline of x86-64: a chunk is four vectors
// of 16 bytes. The operations are those of simd/scalar.h.
namespace simd::sse2 {

inline constexpr char kName[] = "sse2";

// How the kernel's code finds markers on this layer (kernels/markers-inl.h):
// from one "@" to the next. Classifying all bytes of a line takes four
// compares of 16 bytes a letter for each chunk, and without pdep and pext the
// chained markers cost six steps of shifts a word each way: on chains and
// dense text that is about a sixth slower than the pass along the "@".
inline constexpr bool kMarkersByAtSigns = true;
inline constexpr bool kRanksInLanes = false;

struct Chunk {
  __m128i parts[4];
};
// All ones in the bytes that hold.
using Lanes = Chunk;

// Each operation names the four parts: the compiler then keeps a chunk in
// registers, where a loop over them would leave it in memory.
inline Chunk Load(const char* p) {
  const __m128i* parts = reinterpret_cast<const __m128i*>(p);
  return {{_mm_loadu_si128(parts), _mm_loadu_si128(parts + 1),
           _mm_loadu_si128(parts + 2), _mm_loadu_si128(parts + 3)}};
}
inline void Store(char* p, const Chunk& chunk) {
  __m128i* parts = reinterpret_cast<__m128i*>(p);
  _mm_storeu_si128(parts, chunk.parts[0]);
  _mm_storeu_si128(parts + 1, chunk.parts[1]);
  _mm_storeu_si128(parts + 2, chunk.parts[2]);
  _mm_storeu_si128(parts + 3, chunk.parts[3]);
}
inline Lanes Equal(const Chunk& chunk, char c) {
  const __m128i splat = _mm_set1_epi8(c);
  return {{_mm_cmpeq_epi8(chunk.parts[0], splat),
           _mm_cmpeq_epi8(chunk.parts[1], splat),
           _mm_cmpeq_epi8(chunk.parts[2], splat),
           _mm_cmpeq_epi8(chunk.parts[3], splat)}};
}
inline Lanes NoLanes() {
  return {{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
           _mm_setzero_si128()}};
}
inline Lanes Or(const Lanes& a, const Lanes& b) {
  return {{_mm_or_si128(a.parts[0], b.parts[0]),
           _mm_or_si128(a.parts[1], b.parts[1]),
           _mm_or_si128(a.parts[2], b.parts[2]),
           _mm_or_si128(a.parts[3], b.parts[3])}};
}
inline Lanes And(const Lanes& a, const Lanes& b) {
  return {{_mm_and_si128(a.parts[0], b.parts[0]),
           _mm_and_si128(a.parts[1], b.parts[1]),
           _mm_and_si128(a.parts[2], b.parts[2]),
           _mm_and_si128(a.parts[3], b.parts[3])}};
}
inline Lanes AndNot(const Lanes& a, const Lanes& b) {
  return {{_mm_andnot_si128(a.parts[0], b.parts[0]),
           _mm_andnot_si128(a.parts[1], b.parts[1]),
           _mm_andnot_si128(a.parts[2], b.parts[2]),
           _mm_andnot_si128(a.parts[3], b.parts[3])}};
}
inline uint64_t Bits(const Lanes& lanes) {
  auto part = [&](int i) {
    return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(lanes.parts[i]))};
  };
  return part(0) | part(1) << 16 | part(2) << 32 | part(3) << 48;
}

inline void Fill(char* p, uint64_t bits, char c) {
  // Each byte of bits to the eight lanes it stands for, then one bit a lane.
  const __m128i bit_of_lane =
      _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m128i splat = _mm_set1_epi8(c);
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    __m128i* at = reinterpret_cast<__m128i*>(p + 16 * i);
    unsigned part = static_cast<unsigned>(bits >> (16 * i));
    __m128i spread = _mm_unpacklo_epi64(
        _mm_set1_epi8(static_cast<char>(part & 0xFF)),
        _mm_set1_epi8(static_cast<char>((part >> 8) & 0xFF)));
    __m128i chosen =
        _mm_cmpeq_epi8(_mm_and_si128(spread, bit_of_lane), bit_of_lane);
    __m128i bytes = _mm_loadu_si128(at);
    _mm_storeu_si128(at, _mm_or_si128(_mm_andnot_si128(chosen, bytes),
                                      _mm_and_si128(chosen, splat)));
  }
}

// SSE2 has no shuffle of bytes by a table, nor a deposit or extraction of
// bits.
inline void Spread(char* to, const char* from, uint64_t after, char fill) {
  for (int group = 0; group < 8; ++group) {
    unsigned mask = static_cast<unsigned>(after >> (8 * group)) & 0xFF;
    SpreadEightByBytes(to, from + 8 * group, mask, fill);
    to += 8 + __builtin_popcount(mask);
  }
}
using ScatterMask = BitMoves;
inline ScatterMask ScatterMaskOf(uint64_t mask) { return MovesOf(mask); }
inline uint64_t Deposit(uint64_t bits, const ScatterMask& mask) {
  return PortableDeposit(bits, mask);
}
inline uint64_t Extract(uint64_t bits, const ScatterMask& mask) {
  return PortableExtract(bits, mask);
}

}  // namespace simd::sse2

#endif  // MARKCONV_HAS_SSE2

#endif  // MARKCONV_CONVERTER_TRANSLATION_SIMD_SSE2_H_
