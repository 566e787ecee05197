#ifndef MARKCONV_CONVERTER_TRANSLATION_MARKER_LETTERS_H_
#define MARKCONV_CONVERTER_TRANSLATION_MARKER_LETTERS_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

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

// One more than the rank of each code, by the low 7 bits of the two bytes
// after the opening "@" of its marker: its two letters, or its letter and
// the closing "@"; 0 for every other pair of bytes.
inline constexpr std::array<uint8_t, 128 * 128> kRanksByBytes = [] {
  std::array<uint8_t, 128 * 128> ranks{};
  for (int i = 0; i < kMarkerCodeCount; ++i) {
    const auto& code = MarkerCodes[static_cast<size_t>(i)];
    const auto first = static_cast<uint8_t>(code.data()[0]);
    const auto second =
        static_cast<uint8_t>(code.length() == 2 ? code.data()[1] : '@');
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

// The letters that open a code, and the letters that end a two-letter one.
struct LetterPairs {
  LetterSet firsts;
  LetterSet seconds;
};

inline constexpr LetterPairs kCodeLetters = [] {
  LetterPairs letters{};
  for (const auto& code : MarkerCodes) {
    letters.firsts |= LetterBit(code.data()[0]);
    if (code.length() == 2) letters.seconds |= LetterBit(code.data()[1]);
  }
  return letters;
}();

// What follows the first letter of a code: a second letter, or the closing
// "@" of a one-letter code, which counts as the last of the seconds.
inline constexpr size_t kSecondCount =
    static_cast<size_t>(std::popcount(kCodeLetters.seconds)) + 1;
// The ranks by first letter and what follows, in rows of a first letter
// each, with one more row and one more column for every byte that stands for
// no letter of a code there.
inline constexpr size_t kRowSize = kSecondCount + 1;
inline constexpr size_t kRankCount =
    (static_cast<size_t>(std::popcount(kCodeLetters.firsts)) + 1) * kRowSize;

static_assert(
    kRankCount <= 128,
    "the pairs of a first letter and what follows fit a table of 128");

// A table of 128 bytes, indexed by a byte's low 7 bits.
using ByteTable = std::array<uint8_t, 128>;

// The bytes a code is spelt with, "@" and the capitals, lie in the 32 from
// 0x40 to 0x5F.
inline constexpr size_t kLowestLetter = 0x40, kHighestLetter = 0x5F;
static_assert(kLowestLetter == '@' && 'Z' <= kHighestLetter);

// The ranks of the codes by the two bytes after a byte, for the kernels that
// look bytes up in tables of 128 (indexed by a byte's low 7 bits): the row
// of the first byte (its place among the first letters times kRowSize, or
// the last row), the column of the second (its place among the seconds, or
// the last column), and at their sum the rank of the code they spell, or
// kNoRank; rows and columns are looked up for bytes from kLowestLetter to
// kHighestLetter only. The entries that nothing looks up repeat a block of 16
// that is, so that a layer that looks up 16 entries at a time skips them as
// blocks equal to the one before.
struct RankTables {
  ByteTable first;
  ByteTable second;
  ByteTable ranks;
};

inline constexpr uint8_t kNoRank = 0xFF;

inline constexpr RankTables kRankTables = [] {
  RankTables tables{};
  // The place of letter c among the letters of set.
  auto index = [](LetterSet set, char c) {
    return static_cast<size_t>(std::popcount(set & (LetterBit(c) - 1)));
  };
  for (uint8_t& row : tables.first) {
    row = static_cast<uint8_t>(kRankCount - kRowSize);
  }
  for (uint8_t& column : tables.second) {
    column = static_cast<uint8_t>(kRowSize - 1);
  }
  for (uint8_t& rank : tables.ranks) rank = kNoRank;
  tables.second[static_cast<uint8_t>('@')] =
      static_cast<uint8_t>(kSecondCount - 1);
  for (int i = 0; i < kMarkerCodeCount; ++i) {
    const auto& code = MarkerCodes[static_cast<size_t>(i)];
    const char c = code.data()[0];
    size_t row = index(kCodeLetters.firsts, c) * kRowSize;
    size_t column = kSecondCount - 1;
    tables.first[static_cast<uint8_t>(c)] = static_cast<uint8_t>(row);
    if (code.length() == 2) {
      const char d = code.data()[1];
      column = index(kCodeLetters.seconds, d);
      tables.second[static_cast<uint8_t>(d)] = static_cast<uint8_t>(column);
    }
    tables.ranks[row + column] = static_cast<uint8_t>(i);
  }
  const size_t repeated_from = (kRankCount + 15) / 16 * 16;
  for (size_t i = repeated_from; i < 128; ++i) {
    tables.ranks[i] = tables.ranks[i - 16];
  }
  // Only bytes from "@" to 0x5F are looked up by row and column.
  for (ByteTable* table : {&tables.first, &tables.second}) {
    for (size_t i = 0; i < 128; ++i) {
      if (i < kLowestLetter || i > kHighestLetter) {
        (*table)[i] = (*table)[(i < kLowestLetter ? 0x40 : 0x50) + i % 16];
      }
    }
  }
  return tables;
}();

// The three tables as objects of their own, which a template can take.
inline constexpr ByteTable kRankRows = kRankTables.first;
inline constexpr ByteTable kRankColumns = kRankTables.second;
inline constexpr ByteTable kRanks = kRankTables.ranks;

#endif  // MARKCONV_CONVERTER_TRANSLATION_MARKER_LETTERS_H_
