#ifndef MARKCONV_TESTING_SUPPORT_TRANSLATE_LINE_BY_PASSES_H_
#define MARKCONV_TESTING_SUPPORT_TRANSLATE_LINE_BY_PASSES_H_

#include "testing/strreplace/short_string.h"

// TranslateLine done the plain way: ReplaceAll once for each code, in table
// order, of the models' own list (kModelCodes). Slow; the reference that
// TranslateLine must agree with.
ShortString TranslateLineByPasses(const ShortString& line);

#endif  // MARKCONV_TESTING_SUPPORT_TRANSLATE_LINE_BY_PASSES_H_
