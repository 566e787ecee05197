#ifndef MARKCONV_CONVERTER_TRANSLATION_SIMD_BIT_SCATTER_H_
#define MARKCONV_CONVERTER_TRANSLATION_SIMD_BIT_SCATTER_H_

#include <cstdint>

// Deposit and Extract without an instruction for them, in six steps of
// shifts whatever the bits: the layers of processors without BMI2, or with a
// slow one, use these. The steps depend on the mask alone, so a mask used
// for several words is taken apart once.
namespace simd {

// The moves of the six steps for a mask: step i shifts the bits of moves[i]
// by 2^i places (toward bit 0 when extracting).
struct BitMoves {
  uint64_t mask;
  uint64_t moves[6];
};

inline BitMoves MovesOf(uint64_t mask) {
  BitMoves steps{};
  steps.mask = mask;
  // Bit p of to_the_right: the clear bits of mask below p, which each set
  // bit must pass over to bit 0; the steps take that count apart bit by bit.
  uint64_t to_the_right = ~mask << 1;
  for (int i = 0; i < 6; ++i) {
    // Odd parity of to_the_right below and at each bit: an odd count of the
    // moves still to make, so this step's bit of the count is set.
    uint64_t parity = to_the_right ^ (to_the_right << 1);
    parity ^= parity << 2;
    parity ^= parity << 4;
    parity ^= parity << 8;
    parity ^= parity << 16;
    parity ^= parity << 32;
    uint64_t moving = parity & mask;
    steps.moves[i] = moving;
    mask = (mask ^ moving) | (moving >> (1 << i));
    to_the_right &= ~parity;
  }
  return steps;
}

// The bits of bits at the set bits of mask, from the lowest up, packed into
// the low bits (what pext does).
inline uint64_t PortableExtract(uint64_t bits, const BitMoves& steps) {
  bits &= steps.mask;
  for (int i = 0; i < 6; ++i) {
    uint64_t moving = bits & steps.moves[i];
    bits = (bits ^ moving) | (moving >> (1 << i));
  }
  return bits;
}

// The low bits of bits, one by one, at the set bits of mask, from the lowest
// up; the other bits clear (what pdep does): the steps of Extract backwards.
inline uint64_t PortableDeposit(uint64_t bits, const BitMoves& steps) {
  for (int i = 5; i >= 0; --i) {
    uint64_t moving = steps.moves[i];
    bits = (bits & ~moving) | ((bits << (1 << i)) & moving);
  }
  return bits & steps.mask;
}

}  // namespace simd

#endif  // MARKCONV_CONVERTER_TRANSLATION_SIMD_BIT_SCATTER_H_
