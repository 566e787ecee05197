#ifndef MARKCONV_TESTING_SUPPORT_SHAPE_IN_PIECES_H_
#define MARKCONV_TESTING_SUPPORT_SHAPE_IN_PIECES_H_

#include <cstddef>
#include <string>
#include <string_view>

// Converts text with ShapeLines alone, as the conversion would convert lines
// that are not plain: handed over `piece` bytes at a time (the state carried
// from one piece to the next), with `room` bytes of room for each call (at
// least kShapeRoom), and soft_limit. The lines shaped are translated by
// TranslatePlainLines, and the last gets its CR LF. Gives the output, to
// compare with ConvertTextByModel.
std::string ShapeInPieces(std::string_view text, size_t piece, size_t room,
                          size_t soft_limit);

#endif  // MARKCONV_TESTING_SUPPORT_SHAPE_IN_PIECES_H_
