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

// The first and the second letters of the two-letter codes.
inline constexpr LetterPairs kTwoLetters = [] {
  LetterPairs letters{};
  for (const auto& code : MarkerCodes) {
    if (code.length() == 2) {
      letters.firsts |= LetterBit(code.data()[0]);
      letters.seconds |= LetterBit(code.data()[1]);
    }
  }
  return letters;
}();

static_assert(std::popcount(kTwoLetters.firsts) *
                      std::popcount(kTwoLetters.seconds) <=
                  128,
              "the pairs of letters of two-letter codes fit a table of 128");

// The ranks of the codes by their letters, for the kernels that look bytes
// up in tables of 128, indexed by a byte's low 7 bits: a letter's rank as a
// one-letter code, and for two-letter codes the index of the first letter
// (times the count of second letters) and of the second, whose sum indexes
// the rank. Entries that stand for no code hold kNoRank.
struct RankTables {
  std::array<uint8_t, 128> one_letter;
  std::array<uint8_t, 128> first;
  std::array<uint8_t, 128> second;
  std::array<uint8_t, 128> two_letters;
};

inline constexpr uint8_t kNoRank = 0xFF;

inline constexpr RankTables kRankTables = [] {
  RankTables tables{};
  for (auto* table : {&tables.one_letter, &tables.two_letters}) {
    for (uint8_t& rank : *table) rank = kNoRank;
  }
  // The place of letter c among the letters of set.
  auto index = [](LetterSet set, char c) {
    return static_cast<size_t>(std::popcount(set & (LetterBit(c) - 1)));
  };
  const size_t second_count =
      static_cast<size_t>(std::popcount(kTwoLetters.seconds));
  for (int i = 0; i < kMarkerCodeCount; ++i) {
    const auto& code = MarkerCodes[static_cast<size_t>(i)];
    const char c = code.data()[0];
    const auto rank = static_cast<uint8_t>(i);
    if (code.length() == 1) {
      tables.one_letter[static_cast<uint8_t>(c)] = rank;
    } else {
      const char d = code.data()[1];
      size_t first = index(kTwoLetters.firsts, c) * second_count;
      size_t second = index(kTwoLetters.seconds, d);
      tables.first[static_cast<uint8_t>(c)] = static_cast<uint8_t>(first);
      tables.second[static_cast<uint8_t>(d)] = static_cast<uint8_t>(second);
      tables.two_letters[first + second] = rank;
    }
  }
  return tables;
}();

#endif  // MARKCONV_CONVERTER_TRANSLATION_MARKER_LETTERS_H_
