#ifndef MARKCONV_CONVERTER_TRANSLATION_TRANSLATE_MARKERS_H_
#define MARKCONV_CONVERTER_TRANSLATION_TRANSLATE_MARKERS_H_

#include <cstddef>

// Rewrites in place every marker "@code@" of the size (at most 255) bytes at
// text into "#code#", with the result of applying the codes of MarkerCodes
// one after the other, each code's markers from left to right.
//
// Works on whole 64-byte chunks: the 64 bytes after text + size must be
// readable and writable; they are left as they are.
void TranslateMarkers(char* text, size_t size);

// TranslateMarkers for a text whose only two "@" are at text[open] and
// text[close]: rewrites them when they enclose a code.
void TranslateLoneMarker(char* text, size_t open, size_t close);

#endif  // MARKCONV_CONVERTER_TRANSLATION_TRANSLATE_MARKERS_H_
