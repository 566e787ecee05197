#ifndef MARKCONV_CONVERTER_TRANSLATION_KERNELS_H_
#define MARKCONV_CONVERTER_TRANSLATION_KERNELS_H_

#include <array>
#include <cstddef>
#include <span>

#include "converter/translation/processor_facts.h"
#include "converter/translation/shape_lines.h"

// The scanning and translation code that runs on vectors of bytes, compiled
// from one source (kernels/kernel.inc) once for each instruction set, on the
// vector layer of that set (simd/). The program picks the best kernel the
// processor runs once at start-up, and calls it through these pointers.
//
// Every operation reads whole 64-byte chunks: the 64 bytes after the text
// given must be readable (their values do not matter).
struct Kernel {
  // The name MARKCONV_KERNEL asks for: "scalar", "sse2", "avx2", "avx512",
  // "neon".
  const char* name;

  // Translates the run of plain lines at the start of the size bytes at
  // text, in place, and returns its length (see plain_lines.h). May rewrite
  // the 64 bytes after text + size with their own values, so they must be
  // writable too.
  size_t (*translate_plain_lines)(char* text, size_t size);

  // Shapes the lines at the start of text into output lines (see
  // shape_lines.h).
  size_t (*shape_lines)(const char* text, size_t size, size_t soft_limit,
                        char* out, size_t room, LineState* state,
                        size_t* written);
};

// Kernels, the best first.
struct KernelList {
  std::array<const Kernel*, 5> kernels{};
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

// The kernels this processor runs: KernelsFor the facts it reports.
std::span<const Kernel* const> SupportedKernels();

// The supported kernel named requested, or the best one when requested is
// null or names none that this processor runs.
const Kernel& ChooseKernel(const char* requested);

namespace kernels_internal {
extern const Kernel* active;
}  // namespace kernels_internal

// The kernel in use: chosen before main() by ChooseKernel with the
// environment variable MARKCONV_KERNEL.
inline const Kernel& ActiveKernel() { return *kernels_internal::active; }

#endif  // MARKCONV_CONVERTER_TRANSLATION_KERNELS_H_
