#include "testing/support/translate_line_by_passes.h"

#include "converter/translation/marker_codes.h"
#include "names/string_primitives.h"
#include "testing/strreplace/replace.h"

ShortString TranslateLineByPasses(const ShortString& line) {
  ShortString result = line;
  for (const FixedString<2>& code : MarkerCodes) {
    result = ReplaceAll(result, Concat(Concat("@", code), "@"),
                        Concat(Concat("#", code), "#"));
  }
  return result;
}
