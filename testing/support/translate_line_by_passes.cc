#include "testing/support/translate_line_by_passes.h"

#include "converter/translation/marker_codes.h"
#include "testing/strreplace/replace.h"
#include "testing/strreplace/string_edits.h"

ShortString TranslateLineByPasses(const ShortString& line) {
  ShortString result = line;
  for (std::string_view code : MarkerCodes) {
    result = ReplaceAll(result, Concat(Concat("@", ShortString(code)), "@"),
                        Concat(Concat("#", ShortString(code)), "#"));
  }
  return result;
}
