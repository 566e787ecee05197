#ifndef MARKCONV_CONVERTER_TRANSLATION_SHAPE_LINES_H_
#define MARKCONV_CONVERTER_TRANSLATION_SHAPE_LINES_H_

#include <cstddef>

// Where the line under way stands between two calls of ShapeLines.
struct LineState {
  // The bytes of the line under way taken so far; 255 once the rest of the
  // line is dropped; -1 right after a CR whose LF is the next byte to take.
  int column = 0;
  // The last byte taken was a CR with no byte after it in hand: its line end
  // is written, and an LF that comes first in the next bytes belongs to it.
  bool after_cr = false;
};

// The room at out that ShapeLines needs beyond what it writes: it stops when
// less is left.
inline constexpr size_t kShapeRoom = 160;

// Shapes the lines of the size (at least one) bytes at text into output
// lines at out, which has room bytes: every line cut to 255 bytes and ended
// by CR LF. Where no line is cut, that is the text with an LF put after each
// CR that has none. The markers are not translated: they cannot cross a line
// end, so the lines shaped can be translated afterwards as plain lines.
//
// Takes the bytes in order and stops before a Ctrl-Z, at size, when less than
// kShapeRoom of room is left, or at the first line end it finds at or past
// soft_limit, so that the caller can look for plain lines there. Returns the
// count of bytes taken and sets *written to the count put at out: whole lines,
// then the kept start of the line under way, whose state *state carries to
// the next call. The last line of a text needs its CR LF when it ends with
// state->column > 0.
//
// Reads 64 bytes past text + size (their values do not matter).
size_t ShapeLines(const char* text, size_t size, size_t soft_limit, char* out,
                  size_t room, LineState* state, size_t* written);

#endif  // MARKCONV_CONVERTER_TRANSLATION_SHAPE_LINES_H_
