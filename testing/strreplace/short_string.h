#ifndef MARKCONV_TESTING_STRREPLACE_SHORT_STRING_H_
#define MARKCONV_TESTING_STRREPLACE_SHORT_STRING_H_

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

// A string of at most kMaxLength bytes that carries its length, held inline:
// copying one never touches the heap. Storing a longer value keeps its first
// kMaxLength bytes, so a narrower string can always be made from a wider one.
// Up to 255 bytes the length takes one byte, beyond that two.
template <int kMaxLength>
class FixedString {
  static_assert(kMaxLength >= 1 && kMaxLength <= 65535,
                "a length must fit in two bytes");
  using Length = std::conditional_t<(kMaxLength > 255), uint16_t, uint8_t>;

 public:
  static constexpr int kMax = kMaxLength;

  constexpr FixedString() = default;

  // From a C string or string literal: its first kMaxLength bytes.
  constexpr FixedString(const char* text)  // NOLINT: implicit like a literal
      : FixedString(std::string_view(text)) {}

  constexpr explicit FixedString(std::string_view text) {
    // The bytes are copied here and the view is not kept; cppcheck takes a
    // view of a caller's string that has since gone for one kept.
    // cppcheck-suppress invalidLifetime
    Assign(text.data(), text.size());
  }

  // Widening keeps every byte and is implicit; narrowing cuts and must be
  // asked for.
  template <int kOther>
  constexpr explicit(kOther > kMaxLength)
      FixedString(const FixedString<kOther>& other) {  // NOLINT
    Assign(other.data(), static_cast<size_t>(other.length()));
  }

  constexpr int length() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr const char* data() const { return chars_; }
  constexpr char* mutable_data() { return chars_; }
  constexpr std::string_view view() const { return {chars_, length_}; }

  // Sets the length after mutable_data() has been filled; cut to kMax.
  constexpr void set_length(int length) {
    if (length < 0) length = 0;
    if (length > kMaxLength) length = kMaxLength;
    length_ = static_cast<Length>(length);
  }

  template <int kOther>
  constexpr bool operator==(const FixedString<kOther>& other) const {
    return view() == other.view();
  }

 private:
  constexpr void Assign(const char* text, size_t size) {
    size_t kept = size < kMaxLength ? size : kMaxLength;
    if (std::is_constant_evaluated()) {
      for (size_t i = 0; i < kept; ++i) chars_[i] = text[i];
    } else if (kept > 0) {
      std::memcpy(chars_, text, kept);
    }
    length_ = static_cast<Length>(kept);
  }

  Length length_ = 0;
  char chars_[kMaxLength] = {};
};

// The string of the reference model: 0 to 255 bytes. The line rules keep a
// line's first 255 bytes, so storing a longer value cuts it; names are
// PathNames, which are never cut (names/path_name.h).
using ShortString = FixedString<255>;

#endif  // MARKCONV_TESTING_STRREPLACE_SHORT_STRING_H_
