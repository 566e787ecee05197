#include "filenames/has_extension.h"

#include "shortstring/string_primitives.h"

namespace {

// Only this many bytes behind the last dot are searched for a backslash.
constexpr int kExtensionSearchLength = 64;

}  // namespace

bool HasExtension(const ShortString& name, uint16_t* dot_position) {
  *dot_position = 0;
  for (int i = name.length(); i >= 1 && *dot_position == 0; --i) {
    if (name.data()[i - 1] == '.') *dot_position = static_cast<uint16_t>(i);
  }
  if (*dot_position == 0) return false;
  return Pos("\\", Copy(name, *dot_position + 1, kExtensionSearchLength)) == 0;
}
