#ifndef MARKCONV_TESTING_SUPPORT_RANDOM_TEXT_H_
#define MARKCONV_TESTING_SUPPORT_RANDOM_TEXT_H_

#include <cstddef>
#include <random>
#include <string>

// Texts for tests, made of what the line rules and the markers care about:
// short and long lines, CR LF, lone CR and LF, Ctrl-Z, markers, chains of
// markers and near misses. `defects` is the chance, in percent, that a line
// ends in something other than CR LF or holds a Ctrl-Z.
std::string RandomText(std::mt19937& random, size_t size, int defects,
                       bool dense);

#endif  // MARKCONV_TESTING_SUPPORT_RANDOM_TEXT_H_
