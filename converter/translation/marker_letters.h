#ifndef MARKCONV_CONVERTER_TRANSLATION_MARKER_LETTERS_H_
#define MARKCONV_CONVERTER_TRANSLATION_MARKER_LETTERS_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "converter/translation/marker_codes.h"

// The letters of MarkerCodes in the shape the kernels look for them, and the
// rank of each code, all derived from the table at compile time.

// A set of capital letters: bit c - 'A' for the letter c.
using LetterSet = uint32_t;

constexpr bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

constexpr LetterSet LetterBit(char c) {
  return LetterSet{1} << static_cast<unsigned>(c - 'A');
}

// Every code is one or two capital letters, and none comes twice: the
// kernels look for nothing else.
constexpr bool CodesAreCapitalLettersOnce() {
  for (size_t i = 0; i < MarkerCodes.size(); ++i) {
    const auto& code = MarkerCodes[i];
    if (code.length() < 1 || code.length() > 2) return false;
    for (char c : code) {
      if (!IsCapital(c)) return false;
    }
    for (size_t k = 0; k < i; ++k) {
      if (MarkerCodes[k] == code) return false;
    }
  }
  return true;
}
static_assert(CodesAreCapitalLettersOnce(),
              "a marker code is one or two capital letters, each code once");
static_assert(kMarkerCodeCount <= 127, "a rank fits in an int8_t");

// The byte after a code's first letter in its marker: its second letter, or
// the closing "@" of a code of one letter.
constexpr char SecondByte(std::string_view code) {
  return code.length() == 2 ? code[1] : '@';
}

// One more than the rank of each code, by the low 7 bits of the two bytes
// after the opening "@" of its marker: its two letters, or its letter and
// the closing "@"; 0 for every other pair of bytes.
inline constexpr std::array<uint8_t, 128 * 128> kRanksByBytes = [] {
  std::array<uint8_t, 128 * 128> ranks{};
  for (int i = 0; i < kMarkerCodeCount; ++i) {
    const auto& code = MarkerCodes[static_cast<size_t>(i)];
    const auto first = static_cast<uint8_t>(code.data()[0]);
    const auto second = static_cast<uint8_t>(SecondByte(code));
    ranks[first * size_t{128} + second] = static_cast<uint8_t>(i + 1);
  }
  return ranks;
}();

// The rank of the marker that opens at text[open]: of one letter when
// text[open + 2] is its closing "@", of two otherwise (the caller knows
// where it closes); -1 when it is no code. One lookup, free of branches.
inline int RankAt(const char* text, size_t open) {
  const auto first = static_cast<uint8_t>(text[open + 1]);
  const auto second = static_cast<uint8_t>(text[open + 2]);
  int rank = kRanksByBytes[(first & 127u) * size_t{128} + (second & 127u)] - 1;
  // A byte from 128 on is no letter, whatever its low 7 bits.
  return ((first | second) & 128u) != 0 ? -1 : rank;
}

// The bytes a code is spelt with, "@" and the capitals, lie in the 32 from
// 0x40 to 0x5F.
inline constexpr size_t kLowestLetter = 0x40, kHighestLetter = 0x5F;
static_assert(kLowestLetter == '@' && 'Z' <= kHighestLetter);

// A table of a byte for each of those 32: entry i for the byte
// kLowestLetter + i.
inline constexpr size_t kLetters = kHighestLetter - kLowestLetter + 1;
using LetterTable = std::array<uint8_t, kLetters>;

// The codes by the two bytes after an opening "@" (its letters, or its
// letter and the closing "@"), for the kernels that look bytes up in tables
// of those 32, each table by the first byte or by the second:
// - classes: two bytes spell a code when the class of the first and that of
//   the second share a bit. A second byte has one bit, that of the set of
//   first letters it follows in a code, one bit for each such set; a first
//   letter has the bits of the sets it is in. No code: no bit.
// - keys: the key of a code, the key of its first byte plus that of its
//   second, grows with its rank, so that keys compare as ranks do. The
//   bytes "@" X before the closing "@" of a one-letter code X have X's key
//   too ("@" has key 0, the second byte X the code's key), so that a
//   marker's key lies 3 bytes before its closing "@" whatever its length.
//   Every key is below 128.
struct CodeTables {
  LetterTable first_classes;
  LetterTable second_classes;
  LetterTable first_keys;
  LetterTable second_keys;
  // Whether the classes fit in 8 bits (8 sets of first letters at most),
  // and whether the keys grow with the rank and are below 128.
  bool classes_fit;
  bool keys_grow;
};

inline constexpr CodeTables kCodeTables = [] {
  CodeTables tables{};
  tables.classes_fit = true;
  tables.keys_grow = true;
  // The entry of a byte a code is spelt with.
  auto entry = [](char c) {
    return static_cast<size_t>(static_cast<uint8_t>(c)) - kLowestLetter;
  };
  // The first letters each second byte follows in a code.
  std::array<LetterSet, kLetters> follows{};
  for (const auto& code : MarkerCodes) {
    follows[entry(SecondByte(code))] |= LetterBit(code.data()[0]);
  }
  std::array<LetterSet, 8> sets{};
  size_t set_count = 0;
  for (size_t byte = 0; byte < follows.size(); ++byte) {
    if (follows[byte] == 0) continue;
    size_t set = 0;
    while (set < set_count && sets[set] != follows[byte]) ++set;
    if (set == sets.size()) {
      tables.classes_fit = false;
      break;
    }
    if (set == set_count) sets[set_count++] = follows[byte];
    tables.second_classes[byte] = static_cast<uint8_t>(1u << set);
  }
  for (size_t set = 0; set < set_count; ++set) {
    for (char c = 'A'; c <= 'Z'; ++c) {
      if ((sets[set] & LetterBit(c)) != 0) {
        tables.first_classes[entry(c)] |= static_cast<uint8_t>(1u << set);
      }
    }
  }
  // The keys in one pass over the codes in their order: where one of a
  // code's two bytes has no key yet, that byte's key (the second's, where
  // neither has one) makes the code's key one more than the last code's. A
  // code whose bytes both have keys already must find its key large enough
  // as it stands. A first letter's key is at least 1, above that of "@",
  // so that a code that ends in the letter of a one-letter code has a key
  // above that code's.
  std::array<bool, kLetters> first_keyed{}, second_keyed{};
  for (char c = 'A'; c <= 'Z'; ++c) tables.first_keys[entry(c)] = 1;
  int last = -1;
  for (const auto& code : MarkerCodes) {
    const size_t first = entry(code.data()[0]);
    const size_t second = entry(SecondByte(code));
    if (!second_keyed[second]) {
      const int key = std::max(0, last + 1 - tables.first_keys[first]);
      tables.second_keys[second] = static_cast<uint8_t>(std::min(key, 127));
    } else if (!first_keyed[first]) {
      const int key = std::max(1, last + 1 - tables.second_keys[second]);
      tables.first_keys[first] = static_cast<uint8_t>(std::min(key, 127));
    }
    first_keyed[first] = second_keyed[second] = true;
    const int key = tables.first_keys[first] + tables.second_keys[second];
    if (key <= last || key > 127) tables.keys_grow = false;
    last = key;
    if (code.length() == 1) {
      // "@" X: the key of X as a second byte is the code's.
      if (second_keyed[first] && tables.second_keys[first] != key) {
        tables.keys_grow = false;
      }
      tables.second_keys[first] = static_cast<uint8_t>(key);
      second_keyed[first] = true;
    }
  }
  return tables;
}();

static_assert(kCodeTables.classes_fit,
              "the sets of first letters that a second byte of a code follows "
              "are 8 at most");
static_assert(kCodeTables.keys_grow,
              "the codes are ranked by the sum of a key of each of their "
              "bytes, below 128, and a one-letter code's letter as a second "
              "byte has the code's key");

// The four tables as objects of their own, which a template can take.
inline constexpr LetterTable kFirstClasses = kCodeTables.first_classes;
inline constexpr LetterTable kSecondClasses = kCodeTables.second_classes;
inline constexpr LetterTable kFirstKeys = kCodeTables.first_keys;
inline constexpr LetterTable kSecondKeys = kCodeTables.second_keys;

#endif  // MARKCONV_CONVERTER_TRANSLATION_MARKER_LETTERS_H_
