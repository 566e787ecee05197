#ifndef MARKCONV_NAMES_STRING_PRIMITIVES_H_
#define MARKCONV_NAMES_STRING_PRIMITIVES_H_

#include <string_view>

#include "names/short_string.h"

// The string operations the program builds on.

// a followed by b, its first 255 bytes.
ShortString Concat(const ShortString& a, const ShortString& b);

// Whether a and b are the same but for the case of ASCII letters, as a file
// system that folds case compares names.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

#endif  // MARKCONV_NAMES_STRING_PRIMITIVES_H_
