#ifndef MARKCONV_CONVERTER_BYTE_MASKS_H_
#define MARKCONV_CONVERTER_BYTE_MASKS_H_

#include <cstddef>
#include <cstdint>

#if defined(__AVX2__)
#include <immintrin.h>
#elif defined(__SSE2__)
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

// The same, and where the next byte is a line feed.
struct SpanChunkMasks {
  uint64_t carriage_return;
  uint64_t line_feed_after;
  uint64_t at_sign;
  uint64_t ctrl_z;
};

#if defined(__AVX2__)

inline uint64_t Mask32(__m256i matches) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(matches));
}

inline __m256i Load32(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

inline SpanChunkMasks ScanSpanChunk(const char* chunk) {
  const __m256i cr = _mm256_set1_epi8(13), lf = _mm256_set1_epi8(10),
                at = _mm256_set1_epi8('@'), z = _mm256_set1_epi8(26);
  __m256i lo = Load32(chunk), hi = Load32(chunk + 32);
  __m256i lo1 = Load32(chunk + 1), hi1 = Load32(chunk + 33);
  SpanChunkMasks masks;
  masks.carriage_return = Mask32(_mm256_cmpeq_epi8(lo, cr)) |
                          Mask32(_mm256_cmpeq_epi8(hi, cr)) << 32;
  masks.line_feed_after = Mask32(_mm256_cmpeq_epi8(lo1, lf)) |
                          Mask32(_mm256_cmpeq_epi8(hi1, lf)) << 32;
  masks.at_sign = Mask32(_mm256_cmpeq_epi8(lo, at)) |
                  Mask32(_mm256_cmpeq_epi8(hi, at)) << 32;
  masks.ctrl_z =
      Mask32(_mm256_cmpeq_epi8(lo, z)) | Mask32(_mm256_cmpeq_epi8(hi, z)) << 32;
  return masks;
}

inline ChunkMasks ScanChunk(const char* chunk) {
  SpanChunkMasks masks = ScanSpanChunk(chunk);
  return {masks.carriage_return, masks.at_sign, masks.ctrl_z};
}

inline uint64_t ScanAtSigns(const char* chunk) {
  const __m256i at = _mm256_set1_epi8('@');
  return Mask32(_mm256_cmpeq_epi8(Load32(chunk), at)) |
         Mask32(_mm256_cmpeq_epi8(Load32(chunk + 32), at)) << 32;
}

#elif defined(__SSE2__)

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

// The masks of the 64 bytes at chunk, without a branch; reads one byte more.
inline SpanChunkMasks ScanSpanChunk(const char* chunk) {
  const __m128i cr = _mm_set1_epi8(13), lf = _mm_set1_epi8(10),
                at = _mm_set1_epi8('@'), z = _mm_set1_epi8(26);
  SpanChunkMasks masks = {0, 0, 0, 0};
  for (int part = 0; part < 4; ++part) {
    __m128i bytes = LoadPart(chunk, part);
    masks.carriage_return |= MaskOf(_mm_cmpeq_epi8(bytes, cr), part);
    masks.line_feed_after |=
        MaskOf(_mm_cmpeq_epi8(LoadPart(chunk + 1, part), lf), part);
    masks.at_sign |= MaskOf(_mm_cmpeq_epi8(bytes, at), part);
    masks.ctrl_z |= MaskOf(_mm_cmpeq_epi8(bytes, z), part);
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

inline SpanChunkMasks ScanSpanChunk(const char* chunk) {
  return {MaskOfByte(chunk, 13), MaskOfByte(chunk + 1, 10),
          MaskOfByte(chunk, '@'), MaskOfByte(chunk, 26)};
}

inline uint64_t ScanAtSigns(const char* chunk) {
  return MaskOfByte(chunk, '@');
}

#endif

#endif  // MARKCONV_CONVERTER_BYTE_MASKS_H_
