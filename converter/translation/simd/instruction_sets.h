#ifndef MARKCONV_CONVERTER_TRANSLATION_SIMD_INSTRUCTION_SETS_H_
#define MARKCONV_CONVERTER_TRANSLATION_SIMD_INSTRUCTION_SETS_H_

// Which vector layers this build compiles. The scalar one is always built.
// On x86-64, SSE2 is part of the baseline, and AVX2 code is compiled between
// MARKCONV_BEGIN_AVX2 and MARKCONV_END_AVX2 for processors that have it, so
// the program as a whole still needs no more than the baseline; kernels.cc
// runs it only where the processor has AVX2, BMI1 and BMI2.
//
// Any header the code between the two macros uses must be included before
// MARKCONV_BEGIN_AVX2: an inline function first defined inside would be
// compiled for AVX2 and could be the one copy the linker keeps.

#if defined(__x86_64__)
#define MARKCONV_HAS_SSE2 1
#define MARKCONV_HAS_AVX2 1
// _Pragma takes one string literal, which must not be split.
// clang-format off
#if defined(__clang__)
#define MARKCONV_BEGIN_AVX2 _Pragma("clang attribute push(__attribute__((target(\"avx2,bmi,bmi2\"))), apply_to = function)")
#define MARKCONV_END_AVX2 _Pragma("clang attribute pop")
#else
#define MARKCONV_BEGIN_AVX2 \
  _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,bmi,bmi2\")")
#define MARKCONV_END_AVX2 _Pragma("GCC pop_options")
#endif
// clang-format on
#else
#define MARKCONV_HAS_SSE2 0
#define MARKCONV_HAS_AVX2 0
#endif

#endif  // MARKCONV_CONVERTER_TRANSLATION_SIMD_INSTRUCTION_SETS_H_
