// The operations of the scalar layer, eight bytes to a word, against the
// bytes one at a time, on either byte order (the s390x build runs it
// big-endian).

#include "converter/translation/simd/scalar.h"

#include <cstdint>
#include <random>
#include <string>

#include "gtest/gtest.h"

namespace {

using simd::scalar::Bits;
using simd::scalar::Chunk;
using simd::scalar::Load;

// 64 bytes (and 64 more of room) of the random generator's choosing.
std::string RandomBytes(std::mt19937& random) {
  std::string bytes(128, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

uint64_t EqualByBytes(const std::string& bytes, char c) {
  uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) {
    mask |= static_cast<uint64_t>(bytes[static_cast<size_t>(i)] == c) << i;
  }
  return mask;
}

TEST(ScalarLayerTest, FindsEachByteValueAtEachPlace) {
  // Every value, with its neighbours the values around it (where a carry
  // or a borrow between bytes would show) and 0x00, 0x7F, 0x80 and 0xFF.
  for (int value = 0; value < 256; ++value) {
    const char c = static_cast<char>(value);
    std::string bytes(64, '\0');
    for (int i = 0; i < 64; ++i) {
      const int near[] = {value - 1, value + 1, 0x00, 0x7F, 0x80, 0xFF, value};
      bytes[static_cast<size_t>(i)] = static_cast<char>(near[i % 7] & 0xFF);
    }
    const Chunk chunk = Load(bytes.data());
    EXPECT_EQ(Bits(simd::scalar::Equal(chunk, c)), EqualByBytes(bytes, c))
        << "value " << value;
  }
  std::mt19937 random(64);
  for (int n = 0; n < 2000; ++n) {
    std::string bytes = RandomBytes(random);
    const char c = bytes[static_cast<size_t>(random() % 64)];
    const Chunk chunk = Load(bytes.data());
    ASSERT_EQ(Bits(simd::scalar::Equal(chunk, c)), EqualByBytes(bytes, c));
    // Or, And and AndNot of lanes are those of their masks.
    const char d = static_cast<char>(random());
    const auto a = simd::scalar::Equal(chunk, c),
               b = simd::scalar::Equal(chunk, d);
    ASSERT_EQ(Bits(simd::scalar::Or(a, b)), Bits(a) | Bits(b));
    ASSERT_EQ(Bits(simd::scalar::And(a, b)), Bits(a) & Bits(b));
    ASSERT_EQ(Bits(simd::scalar::AndNot(a, b)), ~Bits(a) & Bits(b));
  }
  EXPECT_EQ(Bits(simd::scalar::NoLanes()), 0u);
}

TEST(ScalarLayerTest, StoresWhatItLoadedAndFillsThePickedBytes) {
  std::mt19937 random(65);
  for (int n = 0; n < 1000; ++n) {
    const std::string bytes = RandomBytes(random);
    std::string stored(64, '?');
    simd::scalar::Store(stored.data(), Load(bytes.data()));
    ASSERT_EQ(stored, bytes.substr(0, 64));

    uint64_t picked = static_cast<uint64_t>(random()) << 32 | random();
    std::string filled = bytes;
    simd::scalar::Fill(filled.data(), picked, '#');
    std::string expected = bytes;
    for (int i = 0; i < 64; ++i) {
      if ((picked >> i) & 1) expected[static_cast<size_t>(i)] = '#';
    }
    ASSERT_EQ(filled, expected) << std::hex << picked;
  }
}

TEST(ScalarLayerTest, SpreadsAFillByteAfterEachPickedByte) {
  std::mt19937 random(66);
  for (int n = 0; n < 1000; ++n) {
    const std::string bytes = RandomBytes(random);
    uint64_t after = static_cast<uint64_t>(random()) << 32 | random();
    if (n % 3 == 0) after &= random();
    if (n == 1) after = ~uint64_t{0};
    std::string spread(129, '?');
    simd::scalar::Spread(spread.data(), bytes.data(), after, '\n');
    std::string expected;
    for (int i = 0; i < 64; ++i) {
      expected += bytes[static_cast<size_t>(i)];
      if ((after >> i) & 1) expected += '\n';
    }
    ASSERT_EQ(spread.substr(0, expected.size()), expected) << std::hex << after;
  }
}

}  // namespace
