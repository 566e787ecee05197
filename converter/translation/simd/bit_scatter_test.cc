/*
 * Checks the shift-based extract and deposit against plain loops that handle one bit per turn and
 * so serve as the reference. Both directions run on the same mask and word, first over every
 * pairing of chosen edge cases, then over 100000 pseudorandom pairs.
 */
#include "converter/translation/simd/bit_scatter.h"

#include <cstdint>
#include <random>

#include "gtest/gtest.h"

namespace {

// Bit by bit, as the instructions are specified.
uint64_t ExtractBitByBit(uint64_t bits, uint64_t mask) {
  uint64_t extracted = 0;
  int at = 0;
  for (int i = 0; i < 64; ++i) {
    // The target place advances only at set mask bits, so it stays at most 63 when used as a
    // shift, even for a full mask. With bits 0b1000 and mask 0b1010, bit 1 gives 0 at place 0 and
    // bit 3 gives 1 at place 1: 0b10.
    if ((mask >> i) & 1) extracted |= ((bits >> i) & 1) << at++;
  }
  return extracted;
}

uint64_t DepositBitByBit(uint64_t bits, uint64_t mask) {
  uint64_t deposited = 0;
  int from = 0;
  for (int i = 0; i < 64; ++i) {
    // Here the source place advances instead: 0b10 over mask 0b1010 gives 0b1000.
    if ((mask >> i) & 1) deposited |= ((bits >> from++) & 1) << i;
  }
  return deposited;
}

TEST(BitScatterTest, ExtractsAndDepositsAsTheInstructionsDo) {
  const uint64_t kAll = ~uint64_t{0};
  const uint64_t masks[] = {0,
                            kAll,
                            1,
                            uint64_t{1} << 63,
                            0x5555555555555555,
                            0xAAAAAAAAAAAAAAAA,
                            0x8000000000000001,
                            0x00000000FFFFFFFF,
                            0xFFFFFFFF00000000,
                            0x0F0F0F0F0F0F0F0F,
                            0x7FFFFFFFFFFFFFFE,
                            0x9249249249249249};  // every third bit
  const uint64_t words[] = {
      0, kAll, 0x123456789ABCDEF0, 0x5555555555555555, uint64_t{1} << 63, 1};
  for (uint64_t mask : masks) {
    for (uint64_t bits : words) {
      EXPECT_EQ(simd::PortableExtract(bits, simd::MovesOf(mask)),
                ExtractBitByBit(bits, mask))
          << std::hex << bits << " at " << mask;
      EXPECT_EQ(simd::PortableDeposit(bits, simd::MovesOf(mask)),
                DepositBitByBit(bits, mask))
          << std::hex << bits << " at " << mask;
    }
  }
  // The fixed seed repeats the same sequence each run, so a failure can be reproduced.
  std::mt19937_64 random(17);
  for (int n = 0; n < 100000; ++n) {
    uint64_t mask = random(), bits = random();
    // Sparse and dense masks too, as the chains of markers give.
    if (n % 3 == 1) mask &= random();
    if (n % 3 == 2) mask |= random();
    // ASSERT ends the test at the first mismatch, where EXPECT above goes on through the table.
    ASSERT_EQ(simd::PortableExtract(bits, simd::MovesOf(mask)),
              ExtractBitByBit(bits, mask))
        << std::hex << bits << " at " << mask;
    ASSERT_EQ(simd::PortableDeposit(bits, simd::MovesOf(mask)),
              DepositBitByBit(bits, mask))
        << std::hex << bits << " at " << mask;
  }
}

}  // namespace
