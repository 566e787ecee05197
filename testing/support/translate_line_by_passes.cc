/*
 * Makes one whole pass per code over the previous pass's result: "@UF@UN@" becomes "@UF#UN#",
 * because UN precedes UF in kModelCodes and takes the shared "@".
 */
#include "testing/support/translate_line_by_passes.h"

#include <string_view>

#include "testing/strreplace/replace.h"
#include "testing/strreplace/string_edits.h"
#include "testing/support/model_codes.h"

ShortString TranslateLineByPasses(const ShortString& line) {
  ShortString result = line;
  for (std::string_view code : kModelCodes) {
    result = ReplaceAll(result, Concat(Concat("@", ShortString(code)), "@"),
                        Concat(Concat("#", ShortString(code)), "#"));
  }
  return result;
}
