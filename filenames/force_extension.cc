#include "filenames/force_extension.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "filenames/has_extension.h"

// Builds the name in result's own bytes from the stem, a dot and the extension, or empties result
// where that exceeds PathName::kMax.
bool ForceExtension(const PathName& name, const ShortString& extension,
                    PathName* result) {
  uint16_t dot_position;
  std::string_view stem = name.view();
  // The position counts from 1: in "A.B.C" it is 4, so the stem keeps 3 bytes, "A.B".
  if (HasExtension(name, &dot_position))
    stem = stem.substr(0, dot_position - 1);
  size_t extension_size = static_cast<size_t>(extension.length());
  size_t size = stem.size() + 1 + extension_size;
  if (size > static_cast<size_t>(PathName::kMax)) {
    result->set_length(0);
    return false;
  }
  char* out = result->mutable_data();
  // result may be name itself.
  std::memmove(out, stem.data(), stem.size());
  out[stem.size()] = '.';
  std::memcpy(out + stem.size() + 1, extension.data(), extension_size);
  result->set_length(static_cast<int>(size));
  return true;
}
