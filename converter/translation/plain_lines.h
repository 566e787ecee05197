#ifndef MARKCONV_CONVERTER_TRANSLATION_PLAIN_LINES_H_
#define MARKCONV_CONVERTER_TRANSLATION_PLAIN_LINES_H_

#include <cstddef>

// Translates the run of plain lines at the start of the size bytes at text,
// in place, and returns its length. A plain line has at most 255 bytes, ends
// in CR LF within the bytes given and holds no Ctrl-Z: read, translated and
// written as lines, such a run gives back its own bytes with the markers
// translated, so it can go to the output as it stands.
//
// Reads whole 64-byte chunks: the 64 bytes after text + size must be
// readable (their values do not matter).
size_t TranslatePlainLines(char* text, size_t size);

#endif  // MARKCONV_CONVERTER_TRANSLATION_PLAIN_LINES_H_
