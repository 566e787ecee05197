// The kernel on the AVX-512 vector layer, compiled for processors with
// AVX-512 F, BW, VBMI and VBMI2 and BMI1 and BMI2; kernels.cc offers it only
// where the processor has them and the operating system keeps the opmask and
// ZMM registers.

#include "converter/translation/simd/instruction_sets.h"

#if MARKCONV_HAS_AVX512
#include <cstddef>
#include <cstdint>

#include "converter/translation/chunks.h"
#include "converter/translation/kernels.h"
#include "converter/translation/marker_letters.h"
#include "converter/translation/simd/avx512.h"

// A byte looked up in a table of 128 is one instruction here.
#define MARKCONV_RANKS_IN_LANES 1

MARKCONV_BEGIN_AVX512
namespace simd::avx512 {
#include "converter/translation/kernels/kernel.inc"
}  // namespace simd::avx512
MARKCONV_END_AVX512

#endif  // MARKCONV_HAS_AVX512
