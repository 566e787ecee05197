#ifndef MARKCONV_CONVERTER_TRANSLATION_SIMD_SCALAR_H_
#define MARKCONV_CONVERTER_TRANSLATION_SIMD_SCALAR_H_

#include <bit>
#include <cstdint>
#include <cstring>

#include "converter/translation/simd/bit_scatter.h"
#include "converter/translation/simd/spread.h"

// Every build compiles it, for the baseline of the processor.
#define MARKCONV_HAS_SCALAR 1
#define MARKCONV_BEGIN_SCALAR
#define MARKCONV_END_SCALAR

// The vector layer of processors without one of their own: 64-bit words,
// eight bytes compared at once (SWAR), the same on either byte order.
//
// Every layer offers the same operations on a Chunk, 64 bytes of text:
// Load and Store of 64 bytes anywhere; Equal, the Lanes (a flag for each of
// the 64 bytes, in the layer's own form) of the bytes that equal c; NoLanes;
// Or, And and AndNot(a, b) (b without a) of Lanes; Bits, the mask of Lanes,
// byte i at bit i, made once per chunk, where it costs most; Fill (a byte
// written at the bytes a mask picks); Spread (64 bytes copied with a fill
// byte after each one a mask picks); Deposit (the low bits of a word spread
// over the set bits of a mask) and Extract (the bits of a word at the set
// bits of a mask, packed low), with the mask in the form ScatterMaskOf gives,
// made once for all the words it serves. A layer that looks bytes up in a
// table of 32 in few instructions also offers LookUp (the bytes of a table
// given as a template argument at the bytes of a chunk below 32), Add (bytes
// added), Max (the larger byte, unsigned), LanesUp (a chunk moved up by
// lanes, the top of the one before coming in), FirstLaneInAll (the first
// byte in every lane), AtMost (unsigned compare), Above (a compare of bytes
// below 128) and NoBitInCommon (the lanes of two chunks whose bytes share no
// set bit), and says so with kRanksInLanes.
// Each layer also names itself (kName, as MARKCONV_KERNEL gives it) and says
// whether its kernel finds the markers of a line from one "@" to the next
// (kMarkersByAtSigns).
namespace simd::scalar {

inline constexpr char kName[] = "scalar";

// How the kernel's code finds markers on this layer (kernels/markers-inl.h):
// eight bytes are compared at once, so finding a line's markers from one "@"
// to the next costs less than classifying all of its bytes; and no byte is
// looked up in a table in lanes.
inline constexpr bool kMarkersByAtSigns = true;
inline constexpr bool kRanksInLanes = false;

// Byte 8 * j + i of a chunk is byte i of word j, bits 8 * i to 8 * i + 7,
// whatever the processor's byte order.
struct Chunk {
  uint64_t words[8];
};
// 0x80 in each byte that holds, 0 elsewhere.
using Lanes = Chunk;

inline constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
inline constexpr uint64_t kHigh = 0x8080808080808080;
inline constexpr uint64_t kEachByte = 0x0101010101010101;

inline uint64_t LittleEndian(uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) {
    return __builtin_bswap64(word);
  } else {
    return word;
  }
}

inline Chunk Load(const char* p) {
  Chunk chunk;
  std::memcpy(chunk.words, p, sizeof chunk.words);
#pragma GCC unroll 8
  for (uint64_t& word : chunk.words) word = LittleEndian(word);
  return chunk;
}
inline void Store(char* p, Chunk chunk) {
#pragma GCC unroll 8
  for (uint64_t& word : chunk.words) word = LittleEndian(word);
  std::memcpy(p, chunk.words, sizeof chunk.words);
}

inline Lanes Equal(const Chunk& chunk, char c) {
  const uint64_t splat = kEachByte * static_cast<uint8_t>(c);
  Lanes lanes;
#pragma GCC unroll 8
  for (int j = 0; j < 8; ++j) {
    uint64_t x = chunk.words[j] ^ splat;
    // The high bit of a byte is set when the byte is not zero: the sum of
    // the low 7 bits never carries into the next byte.
    lanes.words[j] = ~(((x & kLow7) + kLow7) | x) & kHigh;
  }
  return lanes;
}
inline Lanes NoLanes() { return Lanes{}; }
inline Lanes Or(const Lanes& a, const Lanes& b) {
  Lanes lanes;
#pragma GCC unroll 8
  for (int j = 0; j < 8; ++j) lanes.words[j] = a.words[j] | b.words[j];
  return lanes;
}
inline Lanes And(const Lanes& a, const Lanes& b) {
  Lanes lanes;
#pragma GCC unroll 8
  for (int j = 0; j < 8; ++j) lanes.words[j] = a.words[j] & b.words[j];
  return lanes;
}
inline Lanes AndNot(const Lanes& a, const Lanes& b) {
  Lanes lanes;
#pragma GCC unroll 8
  for (int j = 0; j < 8; ++j) lanes.words[j] = ~a.words[j] & b.words[j];
  return lanes;
}
inline uint64_t Bits(const Lanes& lanes) {
  uint64_t bits = 0;
#pragma GCC unroll 8
  for (int j = 0; j < 8; ++j) {
    // The high bit of byte i moves to bit 56 + i, and no two bits of the
    // product meet, so nothing carries.
    bits |= ((lanes.words[j] * 0x0002040810204081) >> 56) << (8 * j);
  }
  return bits;
}

inline void Fill(char* p, uint64_t bits, char c) {
  const uint64_t splat = kEachByte * static_cast<uint8_t>(c);
  Chunk chunk = Load(p);
#pragma GCC unroll 8
  for (int j = 0; j < 8; ++j) {
    // Byte i keeps bit i of the 8 bits of word j; adding 0x7F sets its high
    // bit when that bit is set.
    uint64_t picked =
        (((bits >> (8 * j)) & 0xFF) * kEachByte) & 0x8040201008040201;
    uint64_t chosen = (((picked + kLow7) & kHigh) >> 7) * 0xFF;
    chunk.words[j] = (chunk.words[j] & ~chosen) | (splat & chosen);
  }
  Store(p, chunk);
}

inline void Spread(char* to, const char* from, uint64_t after, char fill) {
  for (int group = 0; group < 8; ++group) {
    unsigned mask = static_cast<unsigned>(after >> (8 * group)) & 0xFF;
    if (mask == 0) {
      std::memcpy(to, from + 8 * group, 8);
    } else {
      SpreadEightByBytes(to, from + 8 * group, mask, fill);
    }
    to += 8 + std::popcount(mask);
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

}  // namespace simd::scalar

#endif  // MARKCONV_CONVERTER_TRANSLATION_SIMD_SCALAR_H_
