#ifndef MARKCONV_CONVERTER_TRANSLATION_TRANSLATE_LINE_H_
#define MARKCONV_CONVERTER_TRANSLATION_TRANSLATE_LINE_H_

#include "shortstring/short_string.h"

// line with every marker "@code@" of MarkerCodes rewritten to "#code#": code
// by code in table order, each code's markers from left to right, each code
// working on the result of the codes before it. The length never changes.
ShortString TranslateLine(const ShortString& line);

#endif  // MARKCONV_CONVERTER_TRANSLATION_TRANSLATE_LINE_H_
