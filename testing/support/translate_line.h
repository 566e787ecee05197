#ifndef MARKCONV_TESTING_SUPPORT_TRANSLATE_LINE_H_
#define MARKCONV_TESTING_SUPPORT_TRANSLATE_LINE_H_

#include "testing/strreplace/short_string.h"

// The line with its markers rewritten: every "@code@" of MarkerCodes becomes
// "#code#", the codes applied in table order, each code's markers from left
// to right, and a marker one of whose "@" has already become "#" is no longer
// a marker. The line keeps its length.
//
// A line as the reader gives it: no CR and no Ctrl-Z (anything else aborts).
// It is translated as the conversion translates it, by the active kernel, as
// a run of one plain line.
ShortString TranslateLine(const ShortString& line);

#endif  // MARKCONV_TESTING_SUPPORT_TRANSLATE_LINE_H_
