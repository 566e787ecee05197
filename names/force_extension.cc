/*
 * Cuts the name at its last dot if HasExtension finds an extension, then builds the new name in a
 * local buffer once its size is known to fit.
 */
#include "names/force_extension.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "names/has_extension.h"

bool ForceExtension(const PathName& name, std::string_view extension,
                    PathName* result) {
  uint16_t dot_position;
  std::string_view stem = name.view();
  // The position counts from 1: "A.B.C" gives 4, so the stem is the first 3 bytes.
  if (HasExtension(name, &dot_position))
    stem = stem.substr(0, dot_position - 1);
  size_t size = stem.size() + 1 + extension.size();
  if (size > static_cast<size_t>(PathName::kMax)) {
    *result = PathName();
    return false;
  }
  // result may be name itself.
  char derived[PathName::kMax];
  std::memcpy(derived, stem.data(), stem.size());
  derived[stem.size()] = '.';
  std::memcpy(derived + stem.size() + 1, extension.data(), extension.size());
  return PathName::Make(std::string_view(derived, size), result);
}
