#ifndef MARKCONV_TESTING_SUPPORT_TRANSLATE_LINE_H_
#define MARKCONV_TESTING_SUPPORT_TRANSLATE_LINE_H_

#include "shortstring/short_string.h"

// The line with its markers rewritten: every "@code@" of MarkerCodes becomes
// "#code#", the codes applied in table order, each code's markers from left
// to right, and a marker one of whose "@" has already become "#" is no longer
// a marker. The line keeps its length.
//
// The conversion translates whole runs of lines in its read and write blocks
// (TranslatePlainLines); this is the same translation for one line.
ShortString TranslateLine(const ShortString& line);

#endif  // MARKCONV_TESTING_SUPPORT_TRANSLATE_LINE_H_
