#ifndef MARKCONV_CONVERTER_TRANSLATION_SIMD_INSTRUCTION_SETS_H_
#define MARKCONV_CONVERTER_TRANSLATION_SIMD_INSTRUCTION_SETS_H_

// Which vector layers this build compiles. The scalar one is always built.
// On x86-64, SSE2 is part of the baseline, and the AVX2 and AVX-512 code is
// compiled between MARKCONV_BEGIN_AVX2 and MARKCONV_END_AVX2 (or the AVX512
// pair) for processors that have it, so the program as a whole still needs
// no more than the baseline; kernels.cc runs it only where the processor and
// the operating system have what it was compiled for. On aarch64, Advanced
// SIMD (NEON) is part of the baseline; on 32-bit ARM it is an extension,
// compiled between MARKCONV_BEGIN_NEON and MARKCONV_END_NEON and run where
// the system reports it (HWCAP_NEON).
//
// Any header the code between two such macros uses must be included before
// the first: an inline function first defined inside would be compiled for
// that instruction set and could be the one copy the linker keeps.

// The instruction sets by number, for MARKCONV_SET (simd/layer.h).
#define MARKCONV_SET_SCALAR 1
#define MARKCONV_SET_SSE2 2
#define MARKCONV_SET_AVX2 3
#define MARKCONV_SET_AVX512 4
#define MARKCONV_SET_NEON 5

#define MARKCONV_HAS_SCALAR 1

#if defined(__x86_64__)
#define MARKCONV_HAS_SSE2 1
#define MARKCONV_HAS_AVX2 1
#define MARKCONV_HAS_AVX512 1
// _Pragma takes one string literal, which must not be split.
// clang-format off
#if defined(__clang__)
#define MARKCONV_BEGIN_AVX2 _Pragma("clang attribute push(__attribute__((target(\"avx2,bmi,bmi2,popcnt\"))), apply_to = function)")
#define MARKCONV_END_AVX2 _Pragma("clang attribute pop")
#define MARKCONV_BEGIN_AVX512 _Pragma("clang attribute push(__attribute__((target(\"avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt\"))), apply_to = function)")
#define MARKCONV_END_AVX512 _Pragma("clang attribute pop")
#else
#define MARKCONV_BEGIN_AVX2 \
  _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,bmi,bmi2,popcnt\")")
#define MARKCONV_END_AVX2 _Pragma("GCC pop_options")
#define MARKCONV_BEGIN_AVX512 \
  _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt\")")
#define MARKCONV_END_AVX512 _Pragma("GCC pop_options")
#endif
// clang-format on
#else
#define MARKCONV_HAS_SSE2 0
#define MARKCONV_HAS_AVX2 0
#define MARKCONV_HAS_AVX512 0
#endif

#if defined(__aarch64__) && defined(__ARM_NEON)
#define MARKCONV_HAS_NEON 1
#define MARKCONV_BEGIN_NEON
#define MARKCONV_END_NEON
#elif defined(__arm__) && defined(__ARM_PCS_VFP) && !defined(__clang__)
// 32-bit ARM with hardware floating point (armhf): Advanced SIMD is an
// extension there, compiled for between these macros (GCC's pragma; a clang
// build there holds the scalar kernel only).
#define MARKCONV_HAS_NEON 1
#define MARKCONV_BEGIN_NEON \
  _Pragma("GCC push_options") _Pragma("GCC target(\"fpu=neon\")")
#define MARKCONV_END_NEON _Pragma("GCC pop_options")
#else
#define MARKCONV_HAS_NEON 0
#endif

#endif  // MARKCONV_CONVERTER_TRANSLATION_SIMD_INSTRUCTION_SETS_H_
