// The kernel on the SSE2 vector layer, for every x86-64 processor.

#include "converter/translation/simd/instruction_sets.h"

#if MARKCONV_HAS_SSE2
#include <cstddef>
#include <cstdint>

#include "converter/translation/chunks.h"
#include "converter/translation/kernels.h"
#include "converter/translation/marker_letters.h"
#include "converter/translation/simd/sse2.h"

namespace simd::sse2 {
#include "converter/translation/kernels/kernel.inc"
}  // namespace simd::sse2

#endif  // MARKCONV_HAS_SSE2
