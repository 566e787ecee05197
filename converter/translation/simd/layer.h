#ifndef MARKCONV_CONVERTER_TRANSLATION_SIMD_LAYER_H_
#define MARKCONV_CONVERTER_TRANSLATION_SIMD_LAYER_H_

// The vector layer of the one instruction set a translation unit compiles the
// kernel's code for. The build makes that unit for each set it lists
// (converter/translation/CMakeLists.txt): it includes the layer simd/NAME.h
// and names it before it includes kernels/kernel.inc, in MARKCONV_LAYER (the
// namespace simd::NAME of the layer's operations), MARKCONV_LAYER_BUILT
// (whether this build compiles it: the layer's MARKCONV_HAS_NAME) and
// MARKCONV_BEGIN_LAYER and MARKCONV_END_LAYER, to put around the code compiled
// for the set (the layer's MARKCONV_BEGIN_NAME and MARKCONV_END_NAME: for an
// extension of the baseline, a target pragma). A file read alone, as a tool
// reads it, gets the scalar layer.
//
// Any header the code between two such macros uses must be included before
// the first: an inline function first defined inside would be compiled for
// that instruction set and could be the one copy the linker keeps.

#ifndef MARKCONV_LAYER
#include "converter/translation/simd/scalar.h"
#define MARKCONV_LAYER scalar
#define MARKCONV_LAYER_BUILT MARKCONV_HAS_SCALAR
#define MARKCONV_BEGIN_LAYER MARKCONV_BEGIN_SCALAR
#define MARKCONV_END_LAYER MARKCONV_END_SCALAR
#endif

#endif  // MARKCONV_CONVERTER_TRANSLATION_SIMD_LAYER_H_
