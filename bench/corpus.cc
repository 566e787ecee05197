// Writes a benchmark corpus to standard output, the same bytes for the same
// arguments on every machine.
//
//   markconv_corpus typical|dense BYTES [SEED]
//   markconv_corpus codes
//
// typical: CR LF lines of 20 to 120 bytes of words and digits, a marker in
// about a third of them. dense: lines of 255 bytes packed with markers of all
// codes, chains, stray "@" and near misses. The output is cut after BYTES
// bytes at a line end. codes: the marker codes in table order, one a line,
// for the scripts that compare with sed and perl.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/corpus_lines.h"
#include "converter/translation/marker_codes.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "codes") == 0) {
    for (const auto& code : MarkerCodes) {
      std::printf("%.*s\n", code.length(), code.data());
    }
    return 0;
  }
  if (argc < 3 || (std::strcmp(argv[1], "typical") != 0 &&
                   std::strcmp(argv[1], "dense") != 0)) {
    std::fprintf(stderr, "usage: %s typical|dense BYTES [SEED] | codes\n",
                 argv[0]);
    return 2;
  }
  bool dense = std::strcmp(argv[1], "dense") == 0;
  uint64_t size = std::strtoull(argv[2], nullptr, 10);
  Random random(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
  std::string block;
  uint64_t written = 0;
  for (;;) {
    std::string line =
        (dense ? DenseLine(random) : TypicalLine(random)) + "\r\n";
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
