/*
 * Delete and Insert split a text at a position counted from 1 and join the parts through Concat,
 * which is therefore the one place where their results are assembled and held to 255 bytes.
 */
#include "testing/strreplace/string_edits.h"

#include <cstring>
#include <string_view>

ShortString Concat(const ShortString& a, const ShortString& b) {
  ShortString result;
  char* out = result.mutable_data();
  // The room left shrinks with each piece: 253 bytes in a leave 2 for b.
  size_t room = ShortString::kMax;
  for (std::string_view piece : {a.view(), b.view()}) {
    size_t taken = piece.size() < room ? piece.size() : room;
    if (taken > 0) std::memcpy(out, piece.data(), taken);
    out += taken;
    room -= taken;
  }
  result.set_length(ShortString::kMax - static_cast<int>(room));
  return result;
}

int Pos(const ShortString& pattern, const ShortString& text) {
  // find reports an empty pattern at offset 0, which would become position 1.
  if (pattern.empty()) return 0;
  size_t found = text.view().find(pattern.view());
  return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

ShortString Delete(const ShortString& text, int index, int count) {
  if (count < 1 || index < 1 || index > text.length()) return text;
  std::string_view whole = text.view();
  size_t start = static_cast<size_t>(index - 1);
  // A count that runs past the end is lowered to what is left: in abcde, index 4 and count 99
  // remove 2 bytes.
  size_t removed = whole.size() - start;
  if (static_cast<size_t>(count) < removed)
    removed = static_cast<size_t>(count);
  return Concat(ShortString(whole.substr(0, start)),
                ShortString(whole.substr(start + removed)));
}

ShortString Insert(const ShortString& source, const ShortString& text,
                   int index) {
  if (index < 1) index = 1;
  // With the index at length + 1, split equals the length and the second part is empty, so source
  // is appended.
  if (index > text.length()) index = text.length() + 1;
  std::string_view whole = text.view();
  size_t split = static_cast<size_t>(index - 1);
  // Joining keeps the first 255 bytes, so cutting after each join keeps the
  // first 255 of the whole.
  return Concat(Concat(ShortString(whole.substr(0, split)), source),
                ShortString(whole.substr(split)));
}
