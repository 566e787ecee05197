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

inline constexpr int kAlphabet = 26;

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

// The one-letter codes.
inline constexpr LetterSet kOneLetterCodes = [] {
  LetterSet letters = 0;
  for (const auto& code : MarkerCodes) {
    if (code.length() == 1) letters |= LetterBit(code.data()[0]);
  }
  return letters;
}();

// The second letters of the two-letter codes, by their first letter.
inline constexpr std::array<LetterSet, kAlphabet> kSecondLetters = [] {
  std::array<LetterSet, kAlphabet> seconds{};
  for (const auto& code : MarkerCodes) {
    if (code.length() == 2) {
      seconds[static_cast<size_t>(code.data()[0] - 'A')] |=
          LetterBit(code.data()[1]);
    }
  }
  return seconds;
}();

// First letters that take the same second letters: a two-letter code is a
// letter of `firsts` followed by one of `seconds`.
struct LetterPairs {
  LetterSet firsts;
  LetterSet seconds;
};

inline constexpr int kPairGroupCount = [] {
  int count = 0;
  for (int i = 0; i < kAlphabet; ++i) {
    bool first_of_its_kind = kSecondLetters[static_cast<size_t>(i)] != 0;
    for (int j = 0; j < i; ++j) {
      first_of_its_kind &= kSecondLetters[static_cast<size_t>(j)] !=
                           kSecondLetters[static_cast<size_t>(i)];
    }
    count += first_of_its_kind;
  }
  return count;
}();

inline constexpr std::array<LetterPairs, kPairGroupCount> kPairGroups = [] {
  std::array<LetterPairs, kPairGroupCount> groups{};
  int count = 0;
  for (int i = 0; i < kAlphabet; ++i) {
    LetterSet seconds = kSecondLetters[static_cast<size_t>(i)];
    if (seconds == 0) continue;
    int g = 0;
    while (g < count && groups[static_cast<size_t>(g)].seconds != seconds) ++g;
    if (g == count) groups[static_cast<size_t>(count++)].seconds = seconds;
    groups[static_cast<size_t>(g)].firsts |= LetterSet{1} << i;
  }
  return groups;
}();

// The groups give back exactly as many codes as the table has.
static_assert(
    [] {
      int codes = std::popcount(kOneLetterCodes);
      for (const LetterPairs& group : kPairGroups) {
        codes += std::popcount(group.firsts) * std::popcount(group.seconds);
      }
      return codes;
    }() == kMarkerCodeCount,
    "the letter groups stand for the codes of the table");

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

// RankAt for a marker known to be one, whose bytes are all below 128: one
// more than its rank, without a check.
inline int RankOfMarkerAt(const char* text, size_t open) {
  return kRanksByBytes[static_cast<uint8_t>(text[open + 1]) * size_t{128} +
                       static_cast<uint8_t>(text[open + 2])];
}

// The letters that open a code, and the letters that end a two-letter one.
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
inline constexpr size_t kLetterPairCount =
    static_cast<size_t>(std::popcount(kCodeLetters.firsts)) * kSecondCount;

static_assert(kLetterPairCount <= 128,
              "the pairs of a first letter and what follows fit a table of 128");

// A table of 128 bytes, indexed by a byte's low 7 bits.
using ByteTable = std::array<uint8_t, 128>;

// table with the entries outside [from, to), which no marker looks up,
// repeating those of the nearest 16 inside: a layer that looks up 16 entries
// at a time then skips the blocks of 16 that equal the block before.
constexpr ByteTable RepeatedOutside(ByteTable table, size_t from, size_t to) {
  const size_t low = from / 16 * 16, high = (to + 15) / 16 * 16;
  for (size_t i = 0; i < low; ++i) table[i] = table[low + i % 16];
  for (size_t i = high; i < table.size(); ++i) table[i] = table[i - 16];
  return table;
}

// The ranks of the codes by the two bytes after the opening "@" of their
// markers, for the kernels that look bytes up in tables of 128 (indexed by a
// byte's low 7 bits): the index of the first letter times kSecondCount, the
// index of the byte after it among the seconds, and the rank at their sum.
// Entries of pairs that are no code hold kNoRank; those that no marker looks
// up (past the pairs, outside "@" to "Z") hold what RepeatedOutside gives
// them.
struct RankTables {
  ByteTable first;
  ByteTable second;
  ByteTable ranks;
};

inline constexpr uint8_t kNoRank = 0xFF;

inline constexpr RankTables kRankTables = [] {
  RankTables tables{};
  for (uint8_t& rank : tables.ranks) rank = kNoRank;
  // The place of letter c among the letters of set.
  auto index = [](LetterSet set, char c) {
    return static_cast<size_t>(std::popcount(set & (LetterBit(c) - 1)));
  };
  tables.second[static_cast<uint8_t>('@')] =
      static_cast<uint8_t>(kSecondCount - 1);
  for (int i = 0; i < kMarkerCodeCount; ++i) {
    const auto& code = MarkerCodes[static_cast<size_t>(i)];
    const char c = code.data()[0];
    size_t first = index(kCodeLetters.firsts, c) * kSecondCount;
    size_t second = kSecondCount - 1;
    tables.first[static_cast<uint8_t>(c)] = static_cast<uint8_t>(first);
    if (code.length() == 2) {
      const char d = code.data()[1];
      second = index(kCodeLetters.seconds, d);
      tables.second[static_cast<uint8_t>(d)] = static_cast<uint8_t>(second);
    }
    tables.ranks[first + second] = static_cast<uint8_t>(i);
  }
  tables.first = RepeatedOutside(tables.first, 'A', 'Z' + 1);
  tables.second = RepeatedOutside(tables.second, '@', 'Z' + 1);
  tables.ranks = RepeatedOutside(tables.ranks, 0, kLetterPairCount);
  return tables;
}();

#endif  // MARKCONV_CONVERTER_TRANSLATION_MARKER_LETTERS_H_
