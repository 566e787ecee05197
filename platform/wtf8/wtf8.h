#ifndef MARKCONV_PLATFORM_WTF8_WTF8_H_
#define MARKCONV_PLATFORM_WTF8_WTF8_H_

#include <cstddef>
#include <string_view>
#include <type_traits>

// Windows keeps names in UTF-16, and any sequence of 16-bit units is a name
// it can hold, an unpaired surrogate included. Inside the program a name is
// bytes: its WTF-8, which is UTF-8 wherever the UTF-16 is well formed and
// gives an unpaired surrogate the three bytes UTF-8 would give its number.
// So every name round-trips, and '.', '\' and '/' never occur inside a
// multibyte sequence.

// A UTF-16 code unit as the wide calls take it: wchar_t on Windows, char16_t
// where wchar_t is wider.
using WideChar = std::conditional_t<sizeof(wchar_t) == 2, wchar_t, char16_t>;

// What the strict conversions return when they cannot convert.
inline constexpr size_t kNotConverted = static_cast<size_t>(-1);

// Writes the WTF-8 of the count units at wide to text, which has room for
// capacity bytes. Returns the number of bytes, or kNotConverted when they
// would not fit; every sequence of units converts.
[[nodiscard]] size_t Wtf8FromWide(const WideChar* wide, size_t count,
                                  char* text, size_t capacity);

// Writes the UTF-16 of the WTF-8 text to wide, which has room for capacity
// units. Returns the number of units, or kNotConverted when they would not
// fit or text is not WTF-8: a byte that begins no sequence, a sequence cut
// short, one longer than its code point needs, a code point past U+10FFFF, or
// a surrogate pair written as two surrogates (a pair is one code point).
[[nodiscard]] size_t WideFromWtf8(std::string_view text, WideChar* wide,
                                  size_t capacity);

// For text that is shown rather than opened: converts as WideFromWtf8 does,
// but puts replacement for each unpaired surrogate and for each byte that
// begins no WTF-8 sequence. Converts whole code points from the start of
// text while they fit in capacity units; returns the number of units and
// sets *taken to the number of bytes of text they stand for.
[[nodiscard]] size_t WideForDisplay(std::string_view text, WideChar replacement,
                                    WideChar* wide, size_t capacity,
                                    size_t* taken);

#endif  // MARKCONV_PLATFORM_WTF8_WTF8_H_
