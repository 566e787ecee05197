#ifndef MARKCONV_TESTING_SUPPORT_RANDOM_TEXT_H_
#define MARKCONV_TESTING_SUPPORT_RANDOM_TEXT_H_

#include <cstddef>
#include <random>
#include <string>
#include <vector>

// The pieces that random marker text is made of, the same on every machine:
// each code (kModelCodes) bare, after an "@" (which makes chains of shared
// "@") and as a marker, and near misses: stray "@", "#", lower case, codes
// that are none, words, digits and a tab.
const std::vector<std::string>& MarkerPieces();

// length bytes of pieces drawn by random, a generator of at least 32 random
// bits a call (std::mt19937 or the benchmark corpus's own), the last piece
// cut.
template <typename Random>
std::string RandomMarkerLine(Random& random, size_t length) {
  const std::vector<std::string>& pieces = MarkerPieces();
  std::string line;
  while (line.size() < length) {
    line += pieces[static_cast<size_t>(random() % pieces.size())];
  }
  line.resize(length);
  return line;
}

// Texts for tests, made of what the line rules and the markers care about:
// short and long lines of marker pieces, CR LF, lone CR and LF, Ctrl-Z.
// `defects` is the chance, in percent, that a line ends in something other
// than CR LF or holds a Ctrl-Z.
std::string RandomText(std::mt19937& random, size_t size, int defects,
                       bool dense);

#endif  // MARKCONV_TESTING_SUPPORT_RANDOM_TEXT_H_
