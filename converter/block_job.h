#ifndef MARKCONV_CONVERTER_BLOCK_JOB_H_
#define MARKCONV_CONVERTER_BLOCK_JOB_H_

#include <cstddef>

#include "converter/translation/translation.h"
#include "platform/dos_codes.h"

// A block of a file's text that starts where a line starts, with the room
// its conversion goes into: the unit of work of a conversion, passed whole
// from the thread that reads it to the one that converts it and the one
// that writes it, never worked on by two at once.
struct BlockJob {
  // The most bytes of text in a block: few enough that a block's text fits
  // in a processor's level 2 cache (512 KiB on many) beside what the
  // system's copies take, so that the conversion finds the bytes the read
  // left there, and the write those of the conversion; and enough that the
  // writes of a large file cost a disk's file system little beyond their
  // bytes. On ext4, text of plain lines took about a tenth longer in blocks
  // of half the size; text shaped into the room, whose room then fits
  // beside it, a few percent less.
  static constexpr size_t kTextSize = size_t{256} << 10;
  // The most bytes a block converts to: each CR may gain an LF, and the
  // last line its CR LF, with the room shaping needs beyond what it writes.
  static constexpr size_t kConvertedSize = 2 * kTextSize + 2 + kShapeRoom;

  // The text's size, set by the reader (BlockReader); the lines converted,
  // set by ConvertBlock(): in `text` where the whole block is plain lines,
  // else in `room`, written as they stand.
  size_t size = 0;
  const char* converted = nullptr;
  size_t converted_size = 0;
  // Set by the reader: the code of the read that failed, or kSuccess; where
  // the line the block starts in stands (at its start, right after a CR
  // whose LF may come first, or past its 255th byte, the rest dropped); and
  // whether the data ends with this block (the file ends, or its read
  // failed).
  int read_code = kSuccess;
  LineState start;
  bool last = false;
  // Set by ConvertBlock(): a Ctrl-Z ended the data in this block.
  bool ended = false;

  // The text, and the room it converts into, each with room behind it for
  // what the kernels read past their text.
  char text[kTextSize + kReadPastText];
  char room[kConvertedSize + kReadPastText];
};

#endif  // MARKCONV_CONVERTER_BLOCK_JOB_H_
