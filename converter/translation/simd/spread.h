#ifndef MARKCONV_CONVERTER_TRANSLATION_SIMD_SPREAD_H_
#define MARKCONV_CONVERTER_TRANSLATION_SIMD_SPREAD_H_

#include <array>
#include <cstddef>
#include <cstdint>

// The spreading of a chunk 8 bytes at a time, for the layers without a wider
// instruction for it: each byte a mask picks gets a fill byte after it.
namespace simd {

// For each mask of 8 bits, the shuffle that spreads 8 bytes over 8 +
// popcount(mask) places with byte 8 (the fill) after each byte whose bit is
// set: for the layers with a byte shuffle of 16 bytes.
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

// Copies the 8 bytes at from to `to`, each byte whose bit is set in mask
// followed by fill: 8 + popcount(mask) bytes. May write 17 bytes.
inline void SpreadEightByBytes(char* to, const char* from, unsigned mask,
                               char fill) {
  for (int i = 0; i < 8; ++i) {
    to[0] = from[i];
    to[1] = fill;
    to += 1 + ((mask >> i) & 1);
  }
}

}  // namespace simd

#endif  // MARKCONV_CONVERTER_TRANSLATION_SIMD_SPREAD_H_
