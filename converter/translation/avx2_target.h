#ifndef MARKCONV_CONVERTER_TRANSLATION_AVX2_TARGET_H_
#define MARKCONV_CONVERTER_TRANSLATION_AVX2_TARGET_H_

// Code between MARKCONV_BEGIN_AVX2 and MARKCONV_END_AVX2 is compiled for
// processors with AVX2; it runs only where HasAvx2() is true, so the program
// as a whole still needs no more than the baseline instruction set.

#if defined(__x86_64__)
#include <immintrin.h>

#define MARKCONV_HAS_AVX2_VARIANT 1
// _Pragma takes one string literal, which must not be split.
// clang-format off
#if defined(__clang__)
#define MARKCONV_BEGIN_AVX2 _Pragma("clang attribute push(__attribute__((target(\"avx2,bmi\"))), apply_to = function)")
#define MARKCONV_END_AVX2 _Pragma("clang attribute pop")
#else
#define MARKCONV_BEGIN_AVX2 \
  _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,bmi\")")
#define MARKCONV_END_AVX2 _Pragma("GCC pop_options")
#endif
// clang-format on

inline bool HasAvx2() {
  static const bool has =
      __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
  return has;
}

#else
#define MARKCONV_HAS_AVX2_VARIANT 0
#endif

#endif  // MARKCONV_CONVERTER_TRANSLATION_AVX2_TARGET_H_
