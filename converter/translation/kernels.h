#ifndef MARKCONV_CONVERTER_TRANSLATION_KERNELS_H_
#define MARKCONV_CONVERTER_TRANSLATION_KERNELS_H_

#include <array>
#include <cstddef>
#include <span>

#include "converter/translation/processor_facts.h"
#include "converter/translation/translation.h"

// The room's code, written once on the vector layer (kernels/*-inl.h) and
// compiled once for each instruction set, on the layer of that set (simd/),
// in a file the build makes (kernels/kernel.inc). The best kernel the
// processor runs is chosen once at start-up (kernels.cc), and translation.h's
// operations call it through these pointers.
struct Kernel {
  // The name MARKCONV_KERNEL asks for, that of the instruction set
  // ("scalar", "avx2", ...: the kName of its layer simd/NAME.h).
  const char* name;

  // TranslatePlainLines and ShapeLines of translation.h.
  size_t (*translate_plain_lines)(char* text, size_t size);
  size_t (*shape_lines)(const char* text, size_t size, size_t soft_limit,
                        char* out, size_t room, LineState* state,
                        size_t* written);
};

// Kernels, the best first; room for more than the sets there are.
struct KernelList {
  std::array<const Kernel*, 8> kernels{};
  size_t count = 0;

  std::span<const Kernel* const> view() const {
    return {kernels.data(), count};
  }
};

// Every kernel this build holds, the best first, whether this processor
// runs it or not.
std::span<const Kernel* const> BuiltKernels();

// The kernels a processor with these facts runs well, the best first; the
// scalar kernel, last, runs everywhere. None leans on an instruction that
// such a processor executes slowly.
KernelList KernelsFor(const ProcessorFacts& facts);

// The supported kernel named requested, or the best one when requested is
// null or names none that this processor runs.
const Kernel& ChooseKernel(const char* requested);

#endif  // MARKCONV_CONVERTER_TRANSLATION_KERNELS_H_
