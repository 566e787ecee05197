// The kernel on the NEON vector layer, for every aarch64 processor.

#include "converter/translation/simd/instruction_sets.h"

#if MARKCONV_HAS_NEON
#include <cstddef>
#include <cstdint>

#include "converter/translation/chunks.h"
#include "converter/translation/kernels.h"
#include "converter/translation/marker_letters.h"
#include "converter/translation/simd/neon.h"

// A byte looked up in a table of 128 takes two instructions here.
#define MARKCONV_RANKS_IN_LANES 1

namespace simd::neon {
#include "converter/translation/kernels/kernel.inc"
}  // namespace simd::neon

#endif  // MARKCONV_HAS_NEON
