/*
 * Joins strings within the 255 bytes of a ShortString, and compares strings with ASCII letters
 * folded. Concat leaves the cutting to Join.
 */
#include "names/string_primitives.h"

#include <cstring>

namespace {

// Joins up to three pieces into one ShortString, keeping its first 255 bytes.
ShortString Join(std::string_view a, std::string_view b,
                 std::string_view c = {}) {
  ShortString result;
  char* out = result.mutable_data();
  size_t room = ShortString::kMax;
  // Each piece gets the room left by those before it: after 253 bytes, ".401" gives only ".4".
  for (std::string_view piece : {a, b, c}) {
    size_t taken = piece.size() < room ? piece.size() : room;
    // An empty piece may have a null pointer, which memcpy must not be given.
    if (taken > 0) std::memcpy(out, piece.data(), taken);
    out += taken;
    room -= taken;
  }
  result.set_length(ShortString::kMax - static_cast<int>(room));
  return result;
}

}  // namespace

ShortString Concat(const ShortString& a, const ShortString& b) {
  return Join(a.view(), b.view());
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  auto fold = [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}
