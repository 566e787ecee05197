#include "testing/support/translate_line.h"

#include <cstring>

#include "converter/translation/chunks.h"
#include "converter/translation/kernels.h"

ShortString TranslateLine(const ShortString& line) {
  // The kernel works on whole chunks, so the line is followed by one more.
  char text[ShortString::kMax + kChunkSize] = {};
  size_t size = static_cast<size_t>(line.length());
  std::memcpy(text, line.data(), size);
  ActiveKernel().translate_markers(text, size);
  return ShortString(std::string_view(text, size));
}
