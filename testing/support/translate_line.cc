#include "testing/support/translate_line.h"

#include <cstdlib>
#include <cstring>

#include "converter/translation/translation.h"

ShortString TranslateLine(const ShortString& line) {
  // The line with its CR LF, and a chunk behind for the kernel to read.
  char text[ShortString::kMax + 2 + kReadPastText] = {};
  size_t size = static_cast<size_t>(line.length());
  std::memcpy(text, line.data(), size);
  text[size] = '\r';
  text[size + 1] = '\n';
  if (TranslatePlainLines(text, size + 2) != size + 2) std::abort();
  return ShortString(std::string_view(text, size));
}
