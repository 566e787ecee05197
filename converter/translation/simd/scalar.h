#ifndef MARKCONV_CONVERTER_TRANSLATION_SIMD_SCALAR_H_
#define MARKCONV_CONVERTER_TRANSLATION_SIMD_SCALAR_H_

#include <cstdint>

// The vector layer of one lane, a byte, for processors without a vector
// layer of their own. Every layer offers the same operations: a Vector of
// kLanes bytes, Load and Store of kLanes bytes anywhere, Splat (a byte in
// every lane), Zero, Equal (all ones in a lane where the bytes match, zero
// elsewhere), And, Or, AndNot(a, b) (b without the bits of a), Bits (one bit
// a lane, lane i at bit i, from a vector of all-ones and zero lanes) and
// FromBits (lane i all ones where bit i is set, the inverse of Bits), and
// SpreadEight (8 bytes copied with a fill byte after each one a mask picks),
// Deposit (the low bits of a word spread over the set bits of a mask) and
// Extract (the bits of a word at the set bits of a mask, packed low).
namespace simd::scalar {

inline constexpr char kName[] = "scalar";
inline constexpr int kLanes = 1;

using Vector = uint8_t;

inline Vector Load(const char* p) { return static_cast<uint8_t>(*p); }
inline void Store(char* p, Vector v) { *p = static_cast<char>(v); }
inline Vector Splat(char c) { return static_cast<uint8_t>(c); }
inline Vector Zero() { return 0; }
inline Vector Equal(Vector a, Vector b) { return a == b ? 0xFF : 0; }
inline Vector And(Vector a, Vector b) { return a & b; }
inline Vector Or(Vector a, Vector b) { return a | b; }
inline Vector AndNot(Vector a, Vector b) {
  return static_cast<uint8_t>(~a & b);
}
inline uint64_t Bits(Vector v) { return v & 1u; }
inline Vector FromBits(uint64_t bits) {
  return static_cast<uint8_t>(0 - (bits & 1));
}

// Copies the 8 bytes at from to `to`, each byte whose bit is set in mask
// followed by fill: 8 + popcount(mask) bytes. May write 17 bytes.
inline void SpreadEight(char* to, const char* from, unsigned mask, char fill) {
  for (int i = 0; i < 8; ++i) {
    to[0] = from[i];
    to[1] = fill;
    to += 1 + ((mask >> i) & 1);
  }
}

// The low bits of bits, one by one, at the set bits of mask, from the lowest
// up; the other bits clear.
inline uint64_t Deposit(uint64_t bits, uint64_t mask) {
  uint64_t deposited = 0;
  for (; mask != 0; mask &= mask - 1, bits >>= 1) {
    deposited |= (mask & -mask) & (0 - (bits & 1));
  }
  return deposited;
}

// The bits of bits at the set bits of mask, from the lowest up, packed into
// the low bits; the inverse of Deposit.
inline uint64_t Extract(uint64_t bits, uint64_t mask) {
  uint64_t extracted = 0;
  for (int at = 0; mask != 0; mask &= mask - 1, ++at) {
    extracted |= static_cast<uint64_t>((bits & mask & -mask) != 0) << at;
  }
  return extracted;
}

}  // namespace simd::scalar

#endif  // MARKCONV_CONVERTER_TRANSLATION_SIMD_SCALAR_H_
