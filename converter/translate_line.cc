/*
 * Rewrites the "@" around each known code as "#", one pass per code in table order, so an earlier
 * code takes an "@" shared with a later one.
 */
#include "converter/translate_line.h"

#include <string_view>

#include "converter/marker_codes.h"
#include "shortstring/string_primitives.h"
#include "strreplace/replace.h"

ShortString TranslateLine(const ShortString& line) {
  // Every marker needs two "@"; most lines have none.
  std::string_view text = line.view();
  size_t first_at = text.find('@');
  if (first_at == std::string_view::npos ||
      text.find('@', first_at + 1) == std::string_view::npos) {
    return line;
  }
  ShortString result = line;
  for (const FixedString<2>& code : MarkerCodes) {
    // The replacement is as long as the marker, so the line keeps its length.
    result = ReplaceAll(result, Concat(Concat("@", code), "@"),
                        Concat(Concat("#", code), "#"));
  }
  return result;
}
