#include "bench/corpus_lines.h"

#include "converter/translation/marker_codes.h"

namespace {

const char* const kWords[] = {
    "the",     "invoice", "total",  "amount", "due",     "date",   "customer",
    "number",  "account", "please", "remit",  "payment", "within", "days",
    "of",      "receipt", "order",  "item",   "qty",     "price",  "tax",
    "balance", "dear",    "sir",    "madam",  "regards", "street", "city",
};

std::string Marker(Random& random) {
  const auto& code =
      MarkerCodes[static_cast<size_t>(random.Below(kMarkerCodeCount))];
  return "@" + std::string(code.view()) + "@";
}

}  // namespace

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
      "@XX@", "@un@", "@@UN@@", "@UN@UF@", "@UL@UF@UN@", "@T@TA@", "@D@D@",
      "@",    "@@",   "@U",     "N@",      "#UN#",       "@C@CT@", "@UF@UN@",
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
