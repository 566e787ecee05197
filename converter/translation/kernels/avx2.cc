// The kernel on the AVX2 vector layer, compiled for processors with AVX2 and
// BMI1 and BMI2; kernels.cc offers it only where the processor has all three.

#include "converter/translation/simd/instruction_sets.h"

#if MARKCONV_HAS_AVX2
#include <cstddef>
#include <cstdint>

#include "converter/translation/chunks.h"
#include "converter/translation/kernels.h"
#include "converter/translation/marker_letters.h"
#include "converter/translation/simd/avx2.h"

MARKCONV_BEGIN_AVX2
namespace simd::avx2 {
#include "converter/translation/kernels/kernel.inc"
}  // namespace simd::avx2
MARKCONV_END_AVX2

#endif  // MARKCONV_HAS_AVX2
