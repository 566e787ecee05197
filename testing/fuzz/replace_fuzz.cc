// ReplaceFirst and ReplaceAll on arbitrary subjects, patterns and
// replacements: ReplaceFirst gives what the same edit on a std::string gives,
// ReplaceAll always ends, and wherever repeating ReplaceFirst until the
// pattern is gone ends, ReplaceAll gives the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "testing/strreplace/replace.h"
#include "testing/strreplace/string_edits.h"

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

  // The first occurrence replaced, unless there is none or the result would
  // not fit in 255 bytes.
  std::string expected(subject.view());
  size_t at =
      pattern.empty() ? std::string::npos : expected.find(pattern.view());
  if (Pos(pattern, subject) !=
      (at == std::string::npos ? 0 : static_cast<int>(at) + 1)) {
    abort();
  }
  if (at != std::string::npos &&
      expected.size() - static_cast<size_t>(pattern.length()) +
              static_cast<size_t>(replacement.length()) <=
          255) {
    expected.replace(at, static_cast<size_t>(pattern.length()),
                     replacement.view());
  }
  ShortString first = ReplaceFirst(subject, pattern, replacement);
  if (first.view() != expected) abort();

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
