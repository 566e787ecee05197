#ifndef MARKCONV_SHORTSTRING_STRING_PRIMITIVES_H_
#define MARKCONV_SHORTSTRING_STRING_PRIMITIVES_H_

#include <string_view>

#include "shortstring/short_string.h"

// The string primitives every module builds on. Positions count from 1; each
// primitive returns a new string and leaves its arguments alone. Results are
// ShortStrings: storing one into a narrower string keeps its first bytes.

// Position of the first occurrence of pattern in text, 0 when there is none.
// An empty pattern never occurs.
int Pos(const ShortString& pattern, const ShortString& text);

// count bytes of text from position index on. An index below 1 counts as 1,
// one past the end gives an empty string, a negative count counts as 0, and
// the copy stops at the end of text.
ShortString Copy(const ShortString& text, int index, int count);

// text without count bytes at position index, or without all from index on if
// fewer are left. text comes back whole when count or index is below 1 or
// index lies past the last byte.
ShortString Delete(const ShortString& text, int index, int count);

// text with source inserted in front of position index. An index below 1
// counts as 1 and one past the last byte appends; the first 255 bytes stay.
ShortString Insert(const ShortString& source, const ShortString& text,
                   int index);

// a followed by b, its first 255 bytes.
ShortString Concat(const ShortString& a, const ShortString& b);

// Whether a and b are the same but for the case of ASCII letters, as a file
// system that folds case compares names.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

#endif  // MARKCONV_SHORTSTRING_STRING_PRIMITIVES_H_
