#ifndef MARKCONV_CONVERTER_TRANSLATION_SIMD_VSX_H_
#define MARKCONV_CONVERTER_TRANSLATION_SIMD_VSX_H_

// Compiled for little-endian POWER8 and later (ppc64el), whose baseline it
// is: VSX and the bit gather of ISA 2.07 (vbpermq).
#if defined(__powerpc64__) && defined(__VSX__) && defined(_ARCH_PWR8) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define MARKCONV_HAS_VSX 1
#define MARKCONV_BEGIN_VSX
#define MARKCONV_END_VSX
#else
#define MARKCONV_HAS_VSX 0
#endif

#if MARKCONV_HAS_VSX
#include <altivec.h>

#include <cstdint>
#include <cstring>

#include "converter/translation/simd/bit_scatter.h"
#include "converter/translation/simd/spread.h"

// The vector layer of VSX on POWER8 and later, little-endian: a chunk is four
// vectors of 16 bytes, element i of a vector the byte at i in memory. The
// operations are those of simd/scalar.h.
namespace simd::vsx {

inline constexpr char kName[] = "vsx";

// How the kernel's code finds markers on this layer (kernels/markers-inl.h):
// from one "@" to the next, as on sse2: POWER8 and POWER9 have no deposit or
// extraction of bits, so the chained markers would cost six steps of shifts
// a word each way, and no ranks are compared in lanes.
inline constexpr bool kMarkersByAtSigns = true;
inline constexpr bool kRanksInLanes = false;

using Bytes = __vector unsigned char;

struct Chunk {
  Bytes parts[4];
};
// All ones in the bytes that hold.
using Lanes = Chunk;

inline Chunk Load(const char* p) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(p);
  return {{vec_xl(0, bytes), vec_xl(16, bytes), vec_xl(32, bytes),
           vec_xl(48, bytes)}};
}
inline void Store(char* p, const Chunk& chunk) {
  auto* bytes = reinterpret_cast<unsigned char*>(p);
  vec_xst(chunk.parts[0], 0, bytes);
  vec_xst(chunk.parts[1], 16, bytes);
  vec_xst(chunk.parts[2], 32, bytes);
  vec_xst(chunk.parts[3], 48, bytes);
}
inline Lanes Equal(const Chunk& chunk, char c) {
  const Bytes splat = vec_splats(static_cast<unsigned char>(c));
  Lanes lanes;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    lanes.parts[i] = reinterpret_cast<Bytes>(vec_cmpeq(chunk.parts[i], splat));
  }
  return lanes;
}
inline Lanes NoLanes() {
  const Bytes zero = vec_splats(static_cast<unsigned char>(0));
  return {{zero, zero, zero, zero}};
}
inline Lanes Or(const Lanes& a, const Lanes& b) {
  Lanes lanes;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) lanes.parts[i] = vec_or(a.parts[i], b.parts[i]);
  return lanes;
}
inline Lanes And(const Lanes& a, const Lanes& b) {
  Lanes lanes;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) lanes.parts[i] = vec_and(a.parts[i], b.parts[i]);
  return lanes;
}
inline Lanes AndNot(const Lanes& a, const Lanes& b) {
  Lanes lanes;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) lanes.parts[i] = vec_andc(b.parts[i], a.parts[i]);
  return lanes;
}

inline uint64_t Bits(const Lanes& lanes) {
  // vbpermq gathers the bits of the vector at 16 bit numbers, counted from
  // the top of the register, where element 15 is: the top bit of element i
  // is number 120 - 8 * i. The 16 bits land in the low half of doubleword 1.
  const Bytes top_bits = {120, 112, 104, 96, 88, 80, 72, 64,
                          56,  48,  40,  32, 24, 16, 8,  0};
  uint64_t bits = 0;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    const auto gathered = reinterpret_cast<__vector unsigned long long>(
        vec_vbpermq(lanes.parts[i], top_bits));
    bits |= (vec_extract(gathered, 1) & 0xFFFF) << (16 * i);
  }
  return bits;
}

inline void Fill(char* p, uint64_t bits, char c) {
  // Each byte of bits to the eight lanes it stands for, then one bit a lane.
  const Bytes bit_of_lane = {1, 2, 4, 8, 16, 32, 64, 128,
                             1, 2, 4, 8, 16, 32, 64, 128};
  const Bytes splat = vec_splats(static_cast<unsigned char>(c));
  auto* bytes = reinterpret_cast<unsigned char*>(p);
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    const __vector unsigned long long halves = {
        ((bits >> (16 * i)) & 0xFF) * 0x0101010101010101,
        ((bits >> (16 * i + 8)) & 0xFF) * 0x0101010101010101};
    const Bytes spread = reinterpret_cast<Bytes>(halves);
    const auto chosen = vec_cmpeq(vec_and(spread, bit_of_lane), bit_of_lane);
    vec_xst(vec_sel(vec_xl(16 * i, bytes), splat, chosen), 16 * i, bytes);
  }
}

// 8 bytes and the fill behind them, permuted by a table of kSpreads.
inline void SpreadEight(char* to, const char* from, unsigned mask, char fill) {
  uint64_t eight = 0;
  std::memcpy(&eight, from, sizeof eight);
  const __vector unsigned long long halves = {
      eight, uint64_t{static_cast<unsigned char>(fill)} * 0x0101010101010101};
  const Bytes bytes = reinterpret_cast<Bytes>(halves);
  const Bytes order =
      vec_xl(0, reinterpret_cast<const unsigned char*>(kSpreads[mask].data()));
  vec_xst(vec_perm(bytes, bytes, order), 0,
          reinterpret_cast<unsigned char*>(to));
}
inline void Spread(char* to, const char* from, uint64_t after, char fill) {
  for (int group = 0; group < 8; ++group) {
    unsigned mask = static_cast<unsigned>(after >> (8 * group)) & 0xFF;
    SpreadEight(to, from + 8 * group, mask, fill);
    to += 8 + __builtin_popcount(mask);
  }
}

// POWER8 and POWER9 have no deposit or extraction of bits.
using ScatterMask = BitMoves;
inline ScatterMask ScatterMaskOf(uint64_t mask) { return MovesOf(mask); }
inline uint64_t Deposit(uint64_t bits, const ScatterMask& mask) {
  return PortableDeposit(bits, mask);
}
inline uint64_t Extract(uint64_t bits, const ScatterMask& mask) {
  return PortableExtract(bits, mask);
}

}  // namespace simd::vsx

#endif  // MARKCONV_HAS_VSX

#endif  // MARKCONV_CONVERTER_TRANSLATION_SIMD_VSX_H_
