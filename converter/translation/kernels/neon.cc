// The kernel on the neon layer (simd/neon.h): the room's code, written once
// in lines-inl.h, markers-inl.h and shape-inl.h, compiled for that
// instruction set where this build holds it. kernels.cc offers it where the
// processor runs it well.

#include "converter/translation/simd/instruction_sets.h"

#if MARKCONV_HAS_NEON
#define MARKCONV_SET MARKCONV_SET_NEON

#include "converter/translation/kernels.h"
#include "converter/translation/kernels/markers-inl.h"
#include "converter/translation/kernels/shape-inl.h"

namespace simd::neon {
extern const Kernel kKernel;
const Kernel kKernel = {kName, &TranslatePlainLines, &ShapeLines};
}  // namespace simd::neon

#endif  // MARKCONV_HAS_NEON
