#include "testing/support/translate_line_by_passes.h"

#include <string_view>

#include "names/string_primitives.h"
#include "testing/strreplace/replace.h"
#include "testing/support/model_codes.h"

ShortString TranslateLineByPasses(const ShortString& line) {
  ShortString result = line;
  for (std::string_view code : kModelCodes) {
    result = ReplaceAll(result, Concat(Concat("@", ShortString(code)), "@"),
                        Concat(Concat("#", ShortString(code)), "#"));
  }
  return result;
}
