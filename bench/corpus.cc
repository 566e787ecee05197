// Writes a benchmark corpus to standard output, the same bytes for the same
// arguments on every machine.
//
//   markconv_corpus KIND BYTES [SEED]
//   markconv_corpus kinds
//   markconv_corpus codes
//   markconv_corpus kernels
//
// KIND is one of the kinds below; the output is cut after BYTES bytes at the
// end of a line (of a repeated piece, for the kinds that repeat one). kinds:
// each kind and what it holds, one a line. codes: the marker codes in table
// order, one a line, for the scripts that compare with sed and perl.
// kernels: the kernels this processor runs, the best first, then the one
// markconv starts with here (chosen as markconv chooses it, by
// MARKCONV_KERNEL), so that a benchmark can say which one it timed.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/corpus_lines.h"
#include "converter/translation/marker_codes.h"
#include "converter/translation/translation.h"

namespace {

// The next piece of a corpus, given the bytes written so far.
using NextPiece = std::string (*)(CorpusRandom& random, uint64_t written);

struct Kind {
  const char* name;
  const char* about;
  NextPiece next;
};

constexpr uint64_t kCtrlZAt = uint64_t{1} << 20;

const Kind kKinds[] = {
    {"typical",
     "CR LF lines of 20 to 120 bytes of words and digits, a marker in a third",
     [](CorpusRandom& random, uint64_t) {
       return TypicalLine(random) + "\r\n";
     }},
    {"dense",
     "CR LF lines of 255 bytes of marker pieces: markers, chains, near misses",
     [](CorpusRandom& random, uint64_t) { return DenseLine(random) + "\r\n"; }},
    {"typical-lone-cr", "typical text with lone CR line ends (old Mac files)",
     [](CorpusRandom& random, uint64_t) { return TypicalLine(random) + "\r"; }},
    {"typical-lf-cr", "typical text with LF CR line ends",
     [](CorpusRandom& random, uint64_t) {
       return TypicalLine(random) + "\n\r";
     }},
    {"typical-lf", "typical text with Unix LF line ends (one long line)",
     [](CorpusRandom& random, uint64_t) { return TypicalLine(random) + "\n"; }},
    {"cr", "only carriage returns",
     [](CorpusRandom&, uint64_t) { return std::string("\r"); }},
    {"x-cr", "\"x\\r\" repeated",
     [](CorpusRandom&, uint64_t) { return std::string("x\r"); }},
    {"cr-cr-lf", "\"\\r\\r\\n\" repeated",
     [](CorpusRandom&, uint64_t) { return std::string("\r\r\n"); }},
    {"abc-un-cr", "\"abc@UN@\\r\" repeated",
     [](CorpusRandom&, uint64_t) { return std::string("abc@UN@\r"); }},
    {"un-chains", "CR LF lines of 20 to 250 bytes of \"@UN\" repeated",
     [](CorpusRandom& random, uint64_t) {
       return ChainLine(random, "@UN") + "\r\n";
     }},
    {"t-ta-chains", "CR LF lines of 20 to 250 bytes of \"@T@TA@\" repeated",
     [](CorpusRandom& random, uint64_t) {
       return ChainLine(random, "@T@TA@") + "\r\n";
     }},
    {"dense-markers",
     "CR LF lines of 20 to 120 bytes, mostly markers, some chains and misses",
     [](CorpusRandom& random, uint64_t) {
       return MarkerLine(random) + "\r\n";
     }},
    {"long", "CR LF lines of 256 to 300 bytes, each cut to 255",
     [](CorpusRandom& random, uint64_t) { return LongLine(random) + "\r\n"; }},
    {"only-at", "only \"@\"",
     [](CorpusRandom&, uint64_t) { return std::string("@"); }},
    {"only-lf", "only line feeds",
     [](CorpusRandom&, uint64_t) { return std::string("\n"); }},
    {"only-nul", "only NUL bytes",
     [](CorpusRandom&, uint64_t) { return std::string(1, '\0'); }},
    {"ctrl-z-early", "typical text with a Ctrl-Z after its first MiB",
     [](CorpusRandom& random, uint64_t written) {
       std::string line = TypicalLine(random) + "\r\n";
       return written < kCtrlZAt && written + line.size() >= kCtrlZAt
                  ? line + "\x1a"
                  : line;
     }},
};

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s KIND BYTES [SEED] | kinds | codes | kernels\n",
               program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "codes") == 0) {
    for (const auto& code : MarkerCodes) {
      std::printf("%.*s\n", code.length(), code.data());
    }
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "kinds") == 0) {
    for (const Kind& kind : kKinds)
      std::printf("%s %s\n", kind.name, kind.about);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "kernels") == 0) {
    for (const Kernel* kernel : SupportedKernels()) {
      std::printf("%s ", KernelName(*kernel));
    }
    std::printf("\n%s\n", KernelName(ActiveKernel()));
    return 0;
  }
  if (argc < 3) return Usage(argv[0]);
  const Kind* kind = nullptr;
  for (const Kind& candidate : kKinds) {
    if (std::strcmp(argv[1], candidate.name) == 0) kind = &candidate;
  }
  if (kind == nullptr) return Usage(argv[0]);
  uint64_t size = std::strtoull(argv[2], nullptr, 10);
  CorpusRandom random(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
  std::string block;
  uint64_t written = 0;
  for (;;) {
    std::string piece = kind->next(random, written);
    if (written + piece.size() > size) break;
    written += piece.size();
    block += piece;
    if (block.size() >= (1 << 20)) {
      std::fwrite(block.data(), 1, block.size(), stdout);
      block.clear();
    }
  }
  std::fwrite(block.data(), 1, block.size(), stdout);
  return 0;
}
