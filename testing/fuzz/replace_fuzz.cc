// ReplaceFirst and ReplaceAll on arbitrary subjects, patterns and
// replacements: ReplaceAll always ends, results stay within 255 bytes, and
// wherever repeating ReplaceFirst until the pattern is gone ends, ReplaceAll
// gives the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shortstring/string_primitives.h"
#include "strreplace/replace.h"

namespace {

// The input as three strings separated by NUL bytes.
std::string_view Take(std::string_view* rest) {
  size_t end = rest->find('\0');
  std::string_view piece = rest->substr(0, end);
  rest->remove_prefix(end == std::string_view::npos ? rest->size() : end + 1);
  return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  ShortString subject(Take(&rest)), pattern(Take(&rest)),
      replacement(Take(&rest));

  ShortString first = ReplaceFirst(subject, pattern, replacement);
  if (first.length() > 255) abort();
  int position = Pos(pattern, subject);
  if (position == 0 && !(first == subject)) abort();

  ShortString all = ReplaceAll(subject, pattern, replacement);

  // The loop as the rules state it, bounded here: it may never end.
  ShortString model = subject;
  bool ended = false;
  for (int pass = 0; pass < 4 * kMaxReplacePasses; ++pass) {
    if (Pos(pattern, model) == 0) {
      ended = true;
      break;
    }
    ShortString next = ReplaceFirst(model, pattern, replacement);
    if (next == model) break;  // would repeat forever
    model = next;
  }
  if (ended && !(all == model)) abort();
  return 0;
}
