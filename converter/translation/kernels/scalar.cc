// The kernel on the scalar vector layer: what runs on a processor without a
// vector layer of its own, built and tested on every processor.

#include "converter/translation/simd/scalar.h"

#include <cstddef>
#include <cstdint>

#include "converter/translation/chunks.h"
#include "converter/translation/kernels.h"
#include "converter/translation/marker_letters.h"

// Eight bytes compared at once: the markers of a line are found from one "@"
// to the next.
#define MARKCONV_MARKERS_BY_AT_SIGNS 1

namespace simd::scalar {
#include "converter/translation/kernels/kernel.inc"
}  // namespace simd::scalar
