/*
 * Implements string operations with positions from 1 on views of ShortStrings. Delete, Insert and
 * Concat slice their arguments and leave the copying, and the cut at 255 bytes, to Join. Positions
 * are brought into range before they become size_t, where a negative one would turn huge.
 */
#include "shortstring/string_primitives.h"

#include <cstring>

namespace {

// Joins up to three pieces into one ShortString, keeping its first 255 bytes.
ShortString Join(std::string_view a, std::string_view b,
                 std::string_view c = {}) {
  ShortString result;
  char* out = result.mutable_data();
  size_t room = ShortString::kMax;
  for (std::string_view piece : {a, b, c}) {
    // Inserting 10 bytes in front of 250 keeps the 10 and the first 245; room is then 0.
    size_t taken = piece.size() < room ? piece.size() : room;
    // An omitted piece has a null data pointer, which memcpy must not get even for zero bytes.
    if (taken > 0) std::memcpy(out, piece.data(), taken);
    out += taken;
    room -= taken;
  }
  result.set_length(ShortString::kMax - static_cast<int>(room));
  return result;
}

}  // namespace

int Pos(const ShortString& pattern, const ShortString& text) {
  if (pattern.empty()) return 0;
  size_t found = text.view().find(pattern.view());
  return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

ShortString Copy(const ShortString& text, int index, int count) {
  if (index < 1) index = 1;
  if (count < 0 || index > text.length()) return ShortString();
  return ShortString(text.view().substr(static_cast<size_t>(index - 1),
                                        static_cast<size_t>(count)));
}

ShortString Delete(const ShortString& text, int index, int count) {
  if (count < 1 || index < 1 || index > text.length()) return text;
  std::string_view whole = text.view();
  size_t start = static_cast<size_t>(index - 1);
  size_t removed = whole.size() - start;
  // Comparing with what is left avoids index + count, which could overflow.
  if (static_cast<size_t>(count) < removed)
    removed = static_cast<size_t>(count);
  return Join(whole.substr(0, start), whole.substr(start + removed));
}

ShortString Insert(const ShortString& source, const ShortString& text,
                   int index) {
  if (index < 1) index = 1;
  if (index > text.length()) index = text.length() + 1;
  std::string_view whole = text.view();
  size_t split = static_cast<size_t>(index - 1);
  return Join(whole.substr(0, split), source.view(), whole.substr(split));
}

ShortString Concat(const ShortString& a, const ShortString& b) {
  return Join(a.view(), b.view());
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // Plain ranges keep the locale out of it; bytes from 0x80 up must match exactly.
  auto fold = [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}
