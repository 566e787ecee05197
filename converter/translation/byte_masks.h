#ifndef MARKCONV_CONVERTER_TRANSLATION_BYTE_MASKS_H_
#define MARKCONV_CONVERTER_TRANSLATION_BYTE_MASKS_H_

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Bit i of a mask stands for byte i of a 64-byte chunk. Scanning reads whole
// chunks, so a text to scan is followed by kChunkSize readable bytes.
inline constexpr size_t kChunkSize = 64;

// The bits of the first size bytes of a chunk (all of them from 64 on).
inline uint64_t BitsBelow(size_t size) {
  return size >= kChunkSize ? ~uint64_t{0} : (uint64_t{1} << size) - 1;
}

// Where a chunk holds the bytes the line rules look at.
struct ChunkMasks {
  uint64_t carriage_return;
  uint64_t at_sign;
  uint64_t ctrl_z;
};

#if defined(__SSE2__)

inline uint64_t MaskOf(__m128i matches, int part) {
  return static_cast<uint64_t>(
             static_cast<uint32_t>(_mm_movemask_epi8(matches)))
         << (16 * part);
}

inline __m128i LoadPart(const char* chunk, int part) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + 16 * part));
}

// The masks of the 64 bytes at chunk.
inline ChunkMasks ScanChunk(const char* chunk) {
  const __m128i cr = _mm_set1_epi8(13), at = _mm_set1_epi8('@'),
                z = _mm_set1_epi8(26);
  ChunkMasks masks = {0, 0, 0};
  __m128i any_z = _mm_setzero_si128();
  for (int part = 0; part < 4; ++part) {
    __m128i bytes = LoadPart(chunk, part);
    masks.carriage_return |= MaskOf(_mm_cmpeq_epi8(bytes, cr), part);
    masks.at_sign |= MaskOf(_mm_cmpeq_epi8(bytes, at), part);
    any_z = _mm_or_si128(any_z, _mm_cmpeq_epi8(bytes, z));
  }
  // A Ctrl-Z is rare: its mask is only made when there is one.
  if (_mm_movemask_epi8(any_z) != 0) {
    for (int part = 0; part < 4; ++part) {
      masks.ctrl_z |= MaskOf(_mm_cmpeq_epi8(LoadPart(chunk, part), z), part);
    }
  }
  return masks;
}

// The "@" among the 64 bytes at chunk.
inline uint64_t ScanAtSigns(const char* chunk) {
  const __m128i at = _mm_set1_epi8('@');
  uint64_t mask = 0;
  for (int part = 0; part < 4; ++part) {
    mask |= MaskOf(_mm_cmpeq_epi8(LoadPart(chunk, part), at), part);
  }
  return mask;
}

#else

inline uint64_t MaskOfByte(const char* chunk, char wanted) {
  uint64_t mask = 0;
  for (size_t i = 0; i < kChunkSize; ++i) {
    mask |= chunk[i] == wanted ? uint64_t{1} << i : 0;
  }
  return mask;
}

inline ChunkMasks ScanChunk(const char* chunk) {
  return {MaskOfByte(chunk, 13), MaskOfByte(chunk, '@'), MaskOfByte(chunk, 26)};
}

inline uint64_t ScanAtSigns(const char* chunk) {
  return MaskOfByte(chunk, '@');
}

#endif

#endif  // MARKCONV_CONVERTER_TRANSLATION_BYTE_MASKS_H_
