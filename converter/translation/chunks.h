#ifndef MARKCONV_CONVERTER_TRANSLATION_CHUNKS_H_
#define MARKCONV_CONVERTER_TRANSLATION_CHUNKS_H_

#include <cstddef>
#include <cstdint>

#include "converter/translation/translation.h"

// The kernels scan text 64 bytes at a time, a chunk; bit i of a mask stands
// for byte i of a chunk. Scanning reads whole chunks, so a text to scan is
// followed by kChunkSize readable bytes: the read-ahead of the room.
inline constexpr size_t kChunkSize = 64;
static_assert(kChunkSize == kReadPastText);

// The bits of the first size bytes of a chunk (all of them from 64 on).
inline uint64_t BitsBelow(size_t size) {
  return size >= kChunkSize ? ~uint64_t{0} : (uint64_t{1} << size) - 1;
}

#endif  // MARKCONV_CONVERTER_TRANSLATION_CHUNKS_H_
