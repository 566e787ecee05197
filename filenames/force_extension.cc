#include "filenames/force_extension.h"

#include <cstdint>

#include "filenames/has_extension.h"
#include "shortstring/string_primitives.h"

ShortString ForceExtension(const ShortString& name,
                           const ShortString& extension) {
  uint16_t dot_position;
  if (HasExtension(name, &dot_position)) {
    return Concat(Copy(name, 1, dot_position), extension);
  }
  return Concat(Concat(name, "."), extension);
}
