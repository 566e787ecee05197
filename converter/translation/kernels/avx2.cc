// The kernel on the avx2 layer (simd/avx2.h): the room's code, written once
// in lines-inl.h, markers-inl.h and shape-inl.h, compiled for that
// instruction set where this build holds it. kernels.cc offers it where the
// processor runs it well.

#include "converter/translation/simd/instruction_sets.h"

#if MARKCONV_HAS_AVX2
#define MARKCONV_SET MARKCONV_SET_AVX2

#include "converter/translation/kernels.h"
#include "converter/translation/kernels/markers-inl.h"
#include "converter/translation/kernels/shape-inl.h"

namespace simd::avx2 {
extern const Kernel kKernel;
const Kernel kKernel = {kName, &TranslatePlainLines, &ShapeLines};
}  // namespace simd::avx2

#endif  // MARKCONV_HAS_AVX2
