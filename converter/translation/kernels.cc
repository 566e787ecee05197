#include "converter/translation/kernels.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "converter/translation/simd/instruction_sets.h"

// Each kernel is defined in kernels/NAME.cc, in the namespace of its vector
// layer. To add one (an instruction set, or a faster path for some lines):
// add its operation to Kernel, to the table at the end of kernels/kernel.inc
// and to the code written once in kernels/; for a new instruction set, write
// its layer simd/NAME.h with the operations of simd/scalar.h, a
// kernels/NAME.cc like the others, and its line in kCandidates below, in the
// order of preference, with the processor check that guards it. The tests
// run every kernel listed there that the processor runs.
namespace simd::scalar {
extern const Kernel kKernel;
}  // namespace simd::scalar
#if MARKCONV_HAS_SSE2
namespace simd::sse2 {
extern const Kernel kKernel;
}  // namespace simd::sse2
#endif
#if MARKCONV_HAS_AVX2
namespace simd::avx2 {
extern const Kernel kKernel;
}  // namespace simd::avx2
#endif

namespace {

struct Candidate {
  const Kernel* kernel;
  bool (*runs_here)();
};

bool Always() { return true; }

#if MARKCONV_HAS_AVX2
bool HasAvx2() {
  // Also runs before the constructors that detect the processor otherwise.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2");
}
#endif

// Every kernel this build holds, the best first.
constexpr Candidate kCandidates[] = {
#if MARKCONV_HAS_AVX2
    {&simd::avx2::kKernel, &HasAvx2},
#endif
#if MARKCONV_HAS_SSE2
    {&simd::sse2::kKernel, &Always},
#endif
    {&simd::scalar::kKernel, &Always},
};
constexpr size_t kCandidateCount = sizeof kCandidates / sizeof kCandidates[0];

struct Supported {
  std::array<const Kernel*, kCandidateCount> kernels;
  size_t count;
};

const Supported& SupportedHere() {
  static const Supported supported = [] {
    Supported found{};
    for (const Candidate& candidate : kCandidates) {
      if (candidate.runs_here())
        found.kernels[found.count++] = candidate.kernel;
    }
    return found;
  }();
  return supported;
}

}  // namespace

std::span<const Kernel* const> SupportedKernels() {
  const Supported& supported = SupportedHere();
  return {supported.kernels.data(), supported.count};
}

const Kernel& ChooseKernel(const char* requested) {
  std::span<const Kernel* const> kernels = SupportedKernels();
  if (requested != nullptr) {
    for (const Kernel* kernel : kernels) {
      if (std::strcmp(kernel->name, requested) == 0) return *kernel;
    }
  }
  return *kernels.front();
}

namespace kernels_internal {
// Chosen once, before main(); nothing runs a kernel before main().
const Kernel* active = &ChooseKernel(std::getenv("MARKCONV_KERNEL"));
}  // namespace kernels_internal
