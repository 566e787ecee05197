/*
 * Builds corpus lines from words, numbers and marker codes, leaving the line ends to the callers.
 * Each random choice is drawn from the caller's CorpusRandom, so a seed fixes the text, and
 * adding, dropping or reordering a draw changes what follows it.
 */
#include "bench/corpus_lines.h"

#include "converter/translation/marker_codes.h"
#include "testing/support/random_text.h"

namespace {

const char* const kWords[] = {
    "the",     "invoice", "total",  "amount", "due",     "date",   "customer",
    "number",  "account", "please", "remit",  "payment", "within", "days",
    "of",      "receipt", "order",  "item",   "qty",     "price",  "tax",
    "balance", "dear",    "sir",    "madam",  "regards", "street", "city",
};

std::string Marker(CorpusRandom& random) {
  const auto& code =
      MarkerCodes[static_cast<size_t>(random.Below(kMarkerCodeCount))];
  return "@" + std::string(code) + "@";
}

}  // namespace

std::string TypicalLine(CorpusRandom& random) {
  int length = 20 + random.Below(101);
  bool with_marker = random.Below(3) == 0;
  int marker_at = with_marker ? random.Below(length - 6) : -1;
  std::string line;
  while (static_cast<int>(line.size()) < length) {
    // The marker waits for the first piece boundary at or after marker_at, and is left out if a
    // word passes length first: with length 20 and marker_at 13, "customer " after 12 bytes makes
    // 21.
    if (marker_at >= 0 && static_cast<int>(line.size()) >= marker_at) {
      line += Marker(random);
      marker_at = -1;
    } else if (random.Below(4) == 0) {
      line += std::to_string(random.Below(100000));
    } else {
      line += kWords[random.Below(sizeof kWords / sizeof kWords[0])];
    }
    line += ' ';
  }
  line.resize(static_cast<size_t>(length));
  return line;
}

std::string DenseLine(CorpusRandom& random) {
  return RandomMarkerLine(random, 255);
}

// An empty unit would keep the loop from ending.
std::string ChainLine(CorpusRandom& random, const std::string& unit) {
  size_t length = 20 + static_cast<size_t>(random.Below(231));
  std::string line;
  while (line.size() < length) line += unit;
  line.resize(length);
  return line;
}

std::string MarkerLine(CorpusRandom& random) {
  static const char* const kOthers[] = {"@", "@@", "x", "@un@", "@T@TA@"};
  int length = 20 + random.Below(101);
  std::string line;
  // The last piece stays whole: "@T@TA@" added at 19 of 20 bytes gives 25.
  while (static_cast<int>(line.size()) < length) {
    line += random.Below(10) < 7
                ? Marker(random)
                : kOthers[random.Below(sizeof kOthers / sizeof kOthers[0])];
  }
  return line;
}

std::string LongLine(CorpusRandom& random) {
  static const std::string kText = [] {
    std::string text;
    while (text.size() < 300) text += "word @UN@ and text ";
    return text;
  }();
  // Below(45) is at most 44, so the 300 bytes of kText suffice.
  return kText.substr(0, 256 + static_cast<size_t>(random.Below(45)));
}
