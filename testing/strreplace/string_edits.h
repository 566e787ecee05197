#ifndef MARKCONV_TESTING_STRREPLACE_STRING_EDITS_H_
#define MARKCONV_TESTING_STRREPLACE_STRING_EDITS_H_

#include "testing/strreplace/short_string.h"

// The positional edits the pattern replacement is made of. Positions count
// from 1; each edit returns a new string and leaves its arguments alone.
// Results are ShortStrings: storing one into a narrower string keeps its
// first bytes.

// a followed by b, its first 255 bytes.
ShortString Concat(const ShortString& a, const ShortString& b);

// Position of the first occurrence of pattern in text, 0 when there is none.
// An empty pattern never occurs.
int Pos(const ShortString& pattern, const ShortString& text);

// text without count bytes at position index, or without all from index on if
// fewer are left. text comes back whole when count or index is below 1 or
// index lies past the last byte.
ShortString Delete(const ShortString& text, int index, int count);

// text with source inserted in front of position index. An index below 1
// counts as 1 and one past the last byte appends; the first 255 bytes stay.
ShortString Insert(const ShortString& source, const ShortString& text,
                   int index);

#endif  // MARKCONV_TESTING_STRREPLACE_STRING_EDITS_H_
