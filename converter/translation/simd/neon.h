#ifndef MARKCONV_CONVERTER_TRANSLATION_SIMD_NEON_H_
#define MARKCONV_CONVERTER_TRANSLATION_SIMD_NEON_H_

// Compiled on aarch64, whose baseline it is, and on 32-bit ARM with
// hardware floating point (armhf), where it is an extension, compiled for
// between MARKCONV_BEGIN_NEON and MARKCONV_END_NEON and run where the system
// reports it (HWCAP_NEON); GCC's pragma: a clang build there holds the scalar
// kernel only.
#if defined(__aarch64__) && defined(__ARM_NEON)
#define MARKCONV_HAS_NEON 1
#define MARKCONV_BEGIN_NEON
#define MARKCONV_END_NEON
#elif defined(__arm__) && defined(__ARM_PCS_VFP) && !defined(__clang__)
#define MARKCONV_HAS_NEON 1
#define MARKCONV_BEGIN_NEON \
  _Pragma("GCC push_options") _Pragma("GCC target(\"fpu=neon\")")
#define MARKCONV_END_NEON _Pragma("GCC pop_options")
#else
#define MARKCONV_HAS_NEON 0
#endif

#if MARKCONV_HAS_NEON
#include <arm_neon.h>

#include <array>
#include <cstdint>

#include "converter/translation/simd/bit_scatter.h"
#include "converter/translation/simd/spread.h"

MARKCONV_BEGIN_NEON
// The vector layer of Advanced SIMD (NEON), part of every aarch64 processor
// and of most 32-bit ARM ones: a chunk is four vectors of 16 bytes. NEON has
// no instruction that gathers one bit a byte, so Bits folds the four vectors
// together by pairwise sums, once per chunk. The operations are those of
// simd/scalar.h. Only for code between MARKCONV_BEGIN_NEON and
// MARKCONV_END_NEON.
namespace simd::neon {

inline constexpr char kName[] = "neon";

// How the kernel's code finds markers on this layer (kernels/markers-inl.h):
// by classifying all bytes of a line; a byte looked up in a table of 32
// takes one instruction here (two on 32-bit ARM), so the ranks of chained
// markers are compared in lanes.
inline constexpr bool kMarkersByAtSigns = false;
inline constexpr bool kRanksInLanes = true;

// What aarch64 does in one instruction and 32-bit ARM only on halves of 8
// bytes: pairwise sums, and lookups in tables of more than 8 bytes.
#if defined(__aarch64__)
// The sums of neighbouring bytes, those of a and then those of b.
inline uint8x16_t PairSums(uint8x16_t a, uint8x16_t b) {
  return vpaddq_u8(a, b);
}
// The bytes of table at indices, 0 for an index from 16 on.
inline uint8x16_t LookUp16(uint8x16_t table, uint8x16_t indices) {
  return vqtbl1q_u8(table, indices);
}
// The bytes of the 32 at table at indices, 0 for an index from 32 on.
inline uint8x16_t LookUp32(const uint8_t* table, uint8x16_t indices) {
  return vqtbl2q_u8(vld1q_u8_x2(table), indices);
}
// Each byte with its bits in the opposite order.
inline uint8x16_t BitsOfBytesReversed(uint8x16_t bytes) {
  return vrbitq_u8(bytes);
}
#else
inline uint8x16_t PairSums(uint8x16_t a, uint8x16_t b) {
  return vcombine_u8(vpadd_u8(vget_low_u8(a), vget_high_u8(a)),
                     vpadd_u8(vget_low_u8(b), vget_high_u8(b)));
}
inline uint8x16_t LookUp16(uint8x16_t table, uint8x16_t indices) {
  const uint8x8x2_t halves = {{vget_low_u8(table), vget_high_u8(table)}};
  return vcombine_u8(vtbl2_u8(halves, vget_low_u8(indices)),
                     vtbl2_u8(halves, vget_high_u8(indices)));
}
// The bytes of the 32 at table at indices, 0 for an index from 32 on.
inline uint8x16_t LookUp32(const uint8_t* table, uint8x16_t indices) {
  const uint8x8x4_t quarters = {{vld1_u8(table), vld1_u8(table + 8),
                                 vld1_u8(table + 16), vld1_u8(table + 24)}};
  return vcombine_u8(vtbl4_u8(quarters, vget_low_u8(indices)),
                     vtbl4_u8(quarters, vget_high_u8(indices)));
}
// By a table of the nibbles with their bits reversed.
inline uint8x16_t BitsOfBytesReversed(uint8x16_t bytes) {
  static constexpr uint8_t kNibbles[16] = {0, 8, 4, 12, 2, 10, 6, 14,
                                           1, 9, 5, 13, 3, 11, 7, 15};
  const uint8x16_t nibbles = vld1q_u8(kNibbles);
  return vorrq_u8(
      vshlq_n_u8(LookUp16(nibbles, vandq_u8(bytes, vdupq_n_u8(0x0F))), 4),
      LookUp16(nibbles, vshrq_n_u8(bytes, 4)));
}
#endif

struct Chunk {
  uint8x16_t parts[4];
};
// All ones in the bytes that hold.
using Lanes = Chunk;

inline Chunk Load(const char* p) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(p);
  return {{vld1q_u8(bytes), vld1q_u8(bytes + 16), vld1q_u8(bytes + 32),
           vld1q_u8(bytes + 48)}};
}
inline void Store(char* p, const Chunk& chunk) {
  uint8_t* bytes = reinterpret_cast<uint8_t*>(p);
  vst1q_u8(bytes, chunk.parts[0]);
  vst1q_u8(bytes + 16, chunk.parts[1]);
  vst1q_u8(bytes + 32, chunk.parts[2]);
  vst1q_u8(bytes + 48, chunk.parts[3]);
}
inline Lanes Equal(const Chunk& chunk, char c) {
  const uint8x16_t splat = vdupq_n_u8(static_cast<uint8_t>(c));
  return {{vceqq_u8(chunk.parts[0], splat), vceqq_u8(chunk.parts[1], splat),
           vceqq_u8(chunk.parts[2], splat), vceqq_u8(chunk.parts[3], splat)}};
}
inline Lanes NoLanes() {
  return {{vdupq_n_u8(0), vdupq_n_u8(0), vdupq_n_u8(0), vdupq_n_u8(0)}};
}
inline Lanes Or(const Lanes& a, const Lanes& b) {
  Lanes lanes;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) lanes.parts[i] = vorrq_u8(a.parts[i], b.parts[i]);
  return lanes;
}
inline Lanes And(const Lanes& a, const Lanes& b) {
  Lanes lanes;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) lanes.parts[i] = vandq_u8(a.parts[i], b.parts[i]);
  return lanes;
}
inline Lanes AndNot(const Lanes& a, const Lanes& b) {
  Lanes lanes;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) lanes.parts[i] = vbicq_u8(b.parts[i], a.parts[i]);
  return lanes;
}

// Bit i % 8 of each byte i.
inline uint8x16_t BitOfLane() {
  const uint8_t bits[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                            1, 2, 4, 8, 16, 32, 64, 128};
  return vld1q_u8(bits);
}

inline uint64_t Bits(const Lanes& lanes) {
  // Each byte keeps its own bit; three rounds of pairwise sums then add the
  // eight bytes of every group into one: byte g of the result is the mask of
  // bytes 8g to 8g + 7.
  const uint8x16_t bit_of_lane = BitOfLane();
  uint8x16_t sum01 = PairSums(vandq_u8(lanes.parts[0], bit_of_lane),
                              vandq_u8(lanes.parts[1], bit_of_lane));
  uint8x16_t sum23 = PairSums(vandq_u8(lanes.parts[2], bit_of_lane),
                              vandq_u8(lanes.parts[3], bit_of_lane));
  uint8x16_t sum = PairSums(sum01, sum23);
  sum = PairSums(sum, sum);
  return vgetq_lane_u64(vreinterpretq_u64_u8(sum), 0);
}

// The lanes of the set bits of bits, the inverse of Bits.
inline Lanes FromBits(uint64_t bits) {
  const uint8x16_t bit_of_lane = BitOfLane();
  const uint8x16_t all_bits = vreinterpretq_u8_u64(vdupq_n_u64(bits));
  const uint8_t first_two_bytes[16] = {0, 0, 0, 0, 0, 0, 0, 0,
                                       1, 1, 1, 1, 1, 1, 1, 1};
  const uint8x16_t first_two = vld1q_u8(first_two_bytes);
  Lanes lanes;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    // The two bytes of bits that stand for the 16 lanes, each to eight.
    uint8x16_t pick =
        vaddq_u8(first_two, vdupq_n_u8(static_cast<uint8_t>(2 * i)));
    lanes.parts[i] = vtstq_u8(LookUp16(all_bits, pick), bit_of_lane);
  }
  return lanes;
}

inline void Fill(char* p, uint64_t bits, char c) {
  const uint8x16_t splat = vdupq_n_u8(static_cast<uint8_t>(c));
  const Lanes chosen = FromBits(bits);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(p);
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    uint8_t* at = bytes + 16 * i;
    vst1q_u8(at, vbslq_u8(chosen.parts[i], splat, vld1q_u8(at)));
  }
}

// The bytes of kTable at the bytes of indices below 32; anything at the
// others (LookUp32).
template <const std::array<uint8_t, 32>& kTable>
Chunk LookUp(const Chunk& indices) {
  Chunk found;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    found.parts[i] = LookUp32(kTable.data(), indices.parts[i]);
  }
  return found;
}
inline Chunk Add(const Chunk& a, const Chunk& b) {
  Chunk sum;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) sum.parts[i] = vaddq_u8(a.parts[i], b.parts[i]);
  return sum;
}
// chunk moved up by kShift lanes, the last kShift lanes of before in its
// first ones.
template <int kShift>
Chunk LanesUp(const Chunk& before, const Chunk& chunk) {
  return {{vextq_u8(before.parts[3], chunk.parts[0], 16 - kShift),
           vextq_u8(chunk.parts[0], chunk.parts[1], 16 - kShift),
           vextq_u8(chunk.parts[1], chunk.parts[2], 16 - kShift),
           vextq_u8(chunk.parts[2], chunk.parts[3], 16 - kShift)}};
}
// The first byte of chunk in every lane.
inline Chunk FirstLaneInAll(const Chunk& chunk) {
  const uint8x16_t first = vdupq_lane_u8(vget_low_u8(chunk.parts[0]), 0);
  return {{first, first, first, first}};
}
// The larger byte of a and b in each lane, unsigned.
inline Chunk Max(const Chunk& a, const Chunk& b) {
  Chunk larger;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i)
    larger.parts[i] = vmaxq_u8(a.parts[i], b.parts[i]);
  return larger;
}
// The lanes where the byte of a is at most that of b, unsigned.
inline Lanes AtMost(const Chunk& a, const Chunk& b) {
  Lanes lanes;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) lanes.parts[i] = vcleq_u8(a.parts[i], b.parts[i]);
  return lanes;
}
// The lanes where the byte of a is above that of b (of every byte here; the
// layers promise it of bytes below 128).
inline Lanes Above(const Chunk& a, const Chunk& b) {
  Lanes lanes;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) lanes.parts[i] = vcgtq_u8(a.parts[i], b.parts[i]);
  return lanes;
}
// The lanes where a and b have no set bit in common.
inline Lanes NoBitInCommon(const Chunk& a, const Chunk& b) {
  Lanes lanes;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    lanes.parts[i] = vceqq_u8(vandq_u8(a.parts[i], b.parts[i]), vdupq_n_u8(0));
  }
  return lanes;
}
// The eight 64-bit words of chunk, each with its bits in the opposite order
// (bit i to bit 63 - i): the bits of each byte, then the bytes of each word.
inline Chunk WordsReversed(const Chunk& chunk) {
  Chunk reversed;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    reversed.parts[i] = vrev64q_u8(BitsOfBytesReversed(chunk.parts[i]));
  }
  return reversed;
}

inline void SpreadEight(char* to, const char* from, unsigned mask, char fill) {
  uint8x16_t bytes =
      vcombine_u8(vld1_u8(reinterpret_cast<const uint8_t*>(from)),
                  vdup_n_u8(static_cast<uint8_t>(fill)));
  uint8x16_t order =
      vld1q_u8(reinterpret_cast<const uint8_t*>(kSpreads[mask].data()));
  vst1q_u8(reinterpret_cast<uint8_t*>(to), LookUp16(bytes, order));
}
inline void Spread(char* to, const char* from, uint64_t after, char fill) {
  for (int group = 0; group < 8; ++group) {
    unsigned mask = static_cast<unsigned>(after >> (8 * group)) & 0xFF;
    SpreadEight(to, from + 8 * group, mask, fill);
    to += 8 + __builtin_popcount(mask);
  }
}

// NEON has no deposit or extraction of bits.
using ScatterMask = BitMoves;
inline ScatterMask ScatterMaskOf(uint64_t mask) { return MovesOf(mask); }
inline uint64_t Deposit(uint64_t bits, const ScatterMask& mask) {
  return PortableDeposit(bits, mask);
}
inline uint64_t Extract(uint64_t bits, const ScatterMask& mask) {
  return PortableExtract(bits, mask);
}

}  // namespace simd::neon
MARKCONV_END_NEON

#endif  // MARKCONV_HAS_NEON

#endif  // MARKCONV_CONVERTER_TRANSLATION_SIMD_NEON_H_
