#ifndef MARKCONV_CONVERTER_TRANSLATION_SIMD_LAYER_H_
#define MARKCONV_CONVERTER_TRANSLATION_SIMD_LAYER_H_

// The vector layer of the one instruction set a translation unit compiles the
// kernel's code for: kernels/NAME.cc defines MARKCONV_SET (one of the
// MARKCONV_SET_ numbers of instruction_sets.h) before its first include; a
// file read alone, as a tool reads it, gets the scalar set. Gives the layer's
// operations (simd/NAME.h) in the namespace simd::MARKCONV_LAYER, and
// MARKCONV_BEGIN_LAYER and MARKCONV_END_LAYER to put around the code compiled
// for the set (see instruction_sets.h).

#include "converter/translation/simd/instruction_sets.h"

#ifndef MARKCONV_SET
#define MARKCONV_SET MARKCONV_SET_SCALAR
#endif

#if MARKCONV_SET == MARKCONV_SET_SCALAR
#include "converter/translation/simd/scalar.h"
#define MARKCONV_LAYER scalar
#define MARKCONV_BEGIN_LAYER
#define MARKCONV_END_LAYER
#elif MARKCONV_SET == MARKCONV_SET_SSE2 && MARKCONV_HAS_SSE2
#include "converter/translation/simd/sse2.h"
#define MARKCONV_LAYER sse2
#define MARKCONV_BEGIN_LAYER
#define MARKCONV_END_LAYER
#elif MARKCONV_SET == MARKCONV_SET_AVX2 && MARKCONV_HAS_AVX2
#include "converter/translation/simd/avx2.h"
#define MARKCONV_LAYER avx2
#define MARKCONV_BEGIN_LAYER MARKCONV_BEGIN_AVX2
#define MARKCONV_END_LAYER MARKCONV_END_AVX2
#elif MARKCONV_SET == MARKCONV_SET_AVX512 && MARKCONV_HAS_AVX512
#include "converter/translation/simd/avx512.h"
#define MARKCONV_LAYER avx512
#define MARKCONV_BEGIN_LAYER MARKCONV_BEGIN_AVX512
#define MARKCONV_END_LAYER MARKCONV_END_AVX512
#elif MARKCONV_SET == MARKCONV_SET_NEON && MARKCONV_HAS_NEON
#include "converter/translation/simd/neon.h"
#define MARKCONV_LAYER neon
#define MARKCONV_BEGIN_LAYER MARKCONV_BEGIN_NEON
#define MARKCONV_END_LAYER MARKCONV_END_NEON
#else
#error "MARKCONV_SET names no instruction set that this build compiles"
#endif

#endif  // MARKCONV_CONVERTER_TRANSLATION_SIMD_LAYER_H_
