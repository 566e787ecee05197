#ifndef MARKCONV_BENCH_CORPUS_LINES_H_
#define MARKCONV_BENCH_CORPUS_LINES_H_

#include <cstdint>
#include <string>

// xorshift64*: small, fast and the same everywhere.
class CorpusRandom {
 public:
  explicit CorpusRandom(uint64_t seed) : state_(seed * 2654435761u + 1) {}
  uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 2685821657736338717ull;
  }
  int Below(int n) { return static_cast<int>(Next() >> 33) % n; }
  // For RandomMarkerLine (testing/support/random_text.h).
  uint64_t operator()() { return Next() >> 32; }

 private:
  uint64_t state_;
};

// A line of 20 to 120 bytes of words and digits, a marker in about a third.
std::string TypicalLine(CorpusRandom& random);

// A line of 255 bytes of marker pieces (testing/support/random_text.h):
// markers of all codes, chains, stray "@" and near misses.
std::string DenseLine(CorpusRandom& random);

// A line of 20 to 250 bytes of unit repeated, the last one cut: chains of
// markers that share their "@".
std::string ChainLine(CorpusRandom& random, const std::string& unit);

// A line of 20 to 120 bytes, seven pieces in ten a marker of any code, the
// rest stray "@", chains and near misses.
std::string MarkerLine(CorpusRandom& random);

// A line of 256 to 300 bytes of words and markers, longer than a line keeps.
std::string LongLine(CorpusRandom& random);

#endif  // MARKCONV_BENCH_CORPUS_LINES_H_
