#ifndef MARKCONV_CONVERTER_TRANSLATION_KERNELS_CHAIN_H_
#define MARKCONV_CONVERTER_TRANSLATION_KERNELS_CHAIN_H_

#include <cstdint>

namespace simd {

// One bit for each chained marker of a line, in their order: a line of 255
// bytes holds fewer than 128 markers. The compiler's 128-bit integer where it
// has one (64-bit targets); elsewhere two words with the few operations the
// markers need, shifts by 0 to 127 bits included.
#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Chain;  // NOLINT(modernize-use-using)
#else
class Chain {
 public:
  // NOLINTNEXTLINE(google-explicit-constructor): an integer widens to it.
  constexpr Chain(uint64_t low = 0) : low_(low), high_(0) {}

  constexpr explicit operator uint64_t() const { return low_; }

  friend constexpr Chain operator|(Chain a, Chain b) {
    return {a.low_ | b.low_, a.high_ | b.high_};
  }
  friend constexpr Chain operator&(Chain a, Chain b) {
    return {a.low_ & b.low_, a.high_ & b.high_};
  }
  friend constexpr Chain operator^(Chain a, Chain b) {
    return {a.low_ ^ b.low_, a.high_ ^ b.high_};
  }
  friend constexpr Chain operator~(Chain a) { return {~a.low_, ~a.high_}; }
  friend constexpr Chain operator+(Chain a, Chain b) {
    const uint64_t low = a.low_ + b.low_;
    return {low, a.high_ + b.high_ + (low < a.low_ ? 1 : 0)};
  }
  friend constexpr Chain operator<<(Chain a, int shift) {
    if (shift == 0) return a;
    if (shift >= 64) return {0, a.low_ << (shift - 64)};
    return {a.low_ << shift, (a.high_ << shift) | (a.low_ >> (64 - shift))};
  }
  friend constexpr Chain operator>>(Chain a, int shift) {
    if (shift == 0) return a;
    if (shift >= 64) return {a.high_ >> (shift - 64), 0};
    return {(a.low_ >> shift) | (a.high_ << (64 - shift)), a.high_ >> shift};
  }
  // Division by a divisor of 32 bits, 32 bits of the dividend at a time.
  friend constexpr Chain operator/(Chain a, uint32_t divisor) {
    uint64_t parts[4] = {a.high_ >> 32, a.high_ & 0xFFFFFFFF, a.low_ >> 32,
                         a.low_ & 0xFFFFFFFF};
    uint64_t remainder = 0;
    for (uint64_t& part : parts) {
      const uint64_t dividend = (remainder << 32) | part;
      part = dividend / divisor;
      remainder = dividend % divisor;
    }
    return {(parts[0] << 32) | parts[1], (parts[2] << 32) | parts[3]};
  }
  constexpr Chain& operator|=(Chain other) { return *this = *this | other; }

 private:
  constexpr Chain(uint64_t low, uint64_t high) : low_(low), high_(high) {}

  uint64_t low_;
  uint64_t high_;
};
#endif

}  // namespace simd

#endif  // MARKCONV_CONVERTER_TRANSLATION_KERNELS_CHAIN_H_
