/*
 * Builds repeatable marker text: RandomText draws each line's length, body and ending in turn from
 * the one generator, so the same seed and arguments give the same text.
 */
#include "testing/support/random_text.h"

#include <string_view>

#include "testing/support/model_codes.h"

const std::vector<std::string>& MarkerPieces() {
  static const std::vector<std::string> pieces = [] {
    std::vector<std::string> all = {"@",      "@@", "x", "un",   "@XX@",
                                    "@un@",   " ",  "#", "word", "12345",
                                    "@@UN@@", "\t", "A", "Z"};
    for (std::string_view code : kModelCodes) {
      all.push_back(std::string(code));
      all.push_back("@" + std::string(code));
      all.push_back("@" + std::string(code) + "@");
    }
    return all;
  }();
  return pieces;
}

std::string RandomText(std::mt19937& random, size_t size, int defects,
                       bool dense) {
  auto chance = [&](int percent) {
    return static_cast<int>(random() % 100) < percent;
  };
  std::string text;
  // Size is tested only between lines, so the last line is kept whole and the text may run past
  // size.
  while (text.size() < size) {
    // Dense lines hold 200 to 259 bytes; otherwise about 2 in 100 hold 240 to 279 and the rest 0
    // to 119.
    size_t length = dense       ? 200 + random() % 60
                    : chance(2) ? 240 + random() % 40
                                : random() % 120;
    text += RandomMarkerLine(random, length);
    if (chance(defects)) {
      const char* ends[] = {"\r", "\n", "\x1a", "\r\r\n", "\n\r\n"};
      text += ends[random() % 5];
    } else {
      text += "\r\n";
    }
  }
  return text;
}
