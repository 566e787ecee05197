// Writes a benchmark corpus to standard output, the same bytes for the same
// arguments on every machine.
//
//   markconv_corpus typical|dense BYTES [SEED]
//
// typical: CR LF lines of 20 to 120 bytes of words and digits, a marker in
// about a third of them. dense: lines of 255 bytes packed with markers of all
// codes, stray "@" and near misses. The output is cut after BYTES bytes at a
// line end.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "converter/marker_codes.h"

namespace {

// xorshift64*: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed * 2654435761u + 1) {}
  uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 2685821657736338717ull;
  }
  int Below(int n) { return static_cast<int>(Next() >> 33) % n; }

 private:
  uint64_t state_;
};

const char* const kWords[] = {
    "the",     "invoice", "total",  "amount", "due",     "date",   "customer",
    "number",  "account", "please", "remit",  "payment", "within", "days",
    "of",      "receipt", "order",  "item",   "qty",     "price",  "tax",
    "balance", "dear",    "sir",    "madam",  "regards", "street", "city",
};

std::string Marker(Random& random) {
  const auto& code = MarkerCodes[static_cast<size_t>(
      random.Below(kMarkerCodeCount))];
  return "@" + std::string(code.view()) + "@";
}

std::string TypicalLine(Random& random) {
  int length = 20 + random.Below(101);
  bool with_marker = random.Below(3) == 0;
  int marker_at = with_marker ? random.Below(length - 6) : -1;
  std::string line;
  while (static_cast<int>(line.size()) < length) {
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

std::string DenseLine(Random& random) {
  static const char* const kNearMisses[] = {
      "@XX@", "@un@", "@@UN@@", "@UN@UF@", "@UL@UF@UN@", "@T@TA@",
      "@D@D@", "@", "@@", "@U", "N@", "#UN#", "@C@CT@", "@UF@UN@",
  };
  std::string line;
  while (line.size() < 255) {
    switch (random.Below(4)) {
      case 0:
      case 1:
        line += Marker(random);
        break;
      case 2:
        line += kNearMisses[random.Below(sizeof kNearMisses /
                                         sizeof kNearMisses[0])];
        break;
      default:
        line += static_cast<char>('A' + random.Below(26));
        break;
    }
  }
  line.resize(255);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[1], "typical") != 0 &&
                   std::strcmp(argv[1], "dense") != 0)) {
    std::fprintf(stderr, "usage: %s typical|dense BYTES [SEED]\n", argv[0]);
    return 2;
  }
  bool dense = std::strcmp(argv[1], "dense") == 0;
  uint64_t size = std::strtoull(argv[2], nullptr, 10);
  Random random(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
  std::string block;
  uint64_t written = 0;
  for (;;) {
    std::string line = (dense ? DenseLine(random) : TypicalLine(random)) + "\r\n";
    if (written + line.size() > size) break;
    written += line.size();
    block += line;
    if (block.size() >= (1 << 20)) {
      std::fwrite(block.data(), 1, block.size(), stdout);
      block.clear();
    }
  }
  std::fwrite(block.data(), 1, block.size(), stdout);
  return 0;
}
