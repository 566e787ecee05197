#include "converter/translation/kernels.h"

#include <cstdlib>
#include <cstring>

#include "converter/translation/processor_facts.h"
#include "converter/translation/scoped_kernel.h"
#include "converter/translation/simd/instruction_sets.h"
#include "converter/translation/translation.h"

// Each kernel is defined in kernels/NAME.cc, in the namespace of its vector
// layer. To add one (an instruction set, or a faster path for some lines):
// add its operation to Kernel, to the table at the end of each kernels/NAME.cc
// and to the code written once in kernels/*-inl.h. For a new instruction set:
// - its layer simd/NAME.h, with the operations and facts of simd/scalar.h;
// - in simd/instruction_sets.h, MARKCONV_HAS_NAME for the builds that compile
//   it, its MARKCONV_SET_NAME number and, for an extension of the baseline,
//   the pair of macros that compile code for it; its case in simd/layer.h;
// - kernels/NAME.cc like the others, and its name in the source list of
//   translation/CMakeLists.txt;
// - its declaration below and its line in kCandidates, in the order of
//   preference, with the check of the processor's facts (processor_facts.h)
//   that guards it.
// The tests run every kernel listed there that the processor runs.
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
#if MARKCONV_HAS_AVX512
namespace simd::avx512 {
extern const Kernel kKernel;
}  // namespace simd::avx512
#endif
#if MARKCONV_HAS_NEON
namespace simd::neon {
extern const Kernel kKernel;
}  // namespace simd::neon
#endif

namespace {

struct Candidate {
  const Kernel* kernel;
  bool (*runs_well)(const ProcessorFacts&);
};

bool Always(const ProcessorFacts& /*facts*/) { return true; }

#if MARKCONV_HAS_AVX2 || MARKCONV_HAS_AVX512
// pdep and pext, which Deposit and Extract are, take hundreds of cycles on
// AMD's processors before family 19h (Zen 3), though they have BMI2.
bool FastBitDeposit(const ProcessorFacts& facts) {
  return facts.bmi1 && facts.bmi2 && !(facts.amd && facts.family < 0x19);
}
#endif

#if MARKCONV_HAS_AVX2
bool RunsAvx2Well(const ProcessorFacts& facts) {
  constexpr uint64_t kYmm = 0x6;  // the SSE and AVX state
  return facts.avx2 && facts.popcnt && FastBitDeposit(facts) &&
         (facts.saved_state & kYmm) == kYmm;
}
#endif

#if MARKCONV_HAS_AVX512
bool RunsAvx512Well(const ProcessorFacts& facts) {
  constexpr uint64_t kZmm = 0xE6;  // and the opmask and all of the ZMM state
  return facts.avx512f && facts.avx512bw && facts.avx512vbmi &&
         facts.avx512vbmi2 && facts.popcnt && FastBitDeposit(facts) &&
         (facts.saved_state & kZmm) == kZmm;
}
#endif

#if MARKCONV_HAS_NEON
// On aarch64 every processor has Advanced SIMD; a 32-bit ARM one says so.
bool RunsNeon([[maybe_unused]] const ProcessorFacts& facts) {
#if defined(__aarch64__)
  return true;
#else
  return facts.neon;
#endif
}
#endif

// Every kernel this build holds, the best first.
constexpr Candidate kCandidates[] = {
#if MARKCONV_HAS_AVX512
    {&simd::avx512::kKernel, &RunsAvx512Well},
#endif
#if MARKCONV_HAS_AVX2
    {&simd::avx2::kKernel, &RunsAvx2Well},
#endif
#if MARKCONV_HAS_SSE2
    {&simd::sse2::kKernel, &Always},
#endif
#if MARKCONV_HAS_NEON
    {&simd::neon::kKernel, &RunsNeon},
#endif
    {&simd::scalar::kKernel, &Always},
};
constexpr size_t kCandidateCount = sizeof kCandidates / sizeof kCandidates[0];
static_assert(kCandidateCount <= KernelList{}.kernels.size());

const KernelList& Built() {
  static const KernelList built = [] {
    KernelList list;
    for (const Candidate& candidate : kCandidates) {
      list.kernels[list.count++] = candidate.kernel;
    }
    return list;
  }();
  return built;
}

}  // namespace

std::span<const Kernel* const> BuiltKernels() { return Built().view(); }

KernelList KernelsFor(const ProcessorFacts& facts) {
  KernelList list;
  for (const Candidate& candidate : kCandidates) {
    if (candidate.runs_well(facts))
      list.kernels[list.count++] = candidate.kernel;
  }
  return list;
}

std::span<const Kernel* const> SupportedKernels() {
  static const KernelList supported = KernelsFor(ReadProcessorFacts());
  return supported.view();
}

namespace {

// The supported kernel named requested, or null.
const Kernel* FindSupported(const char* requested) {
  if (requested == nullptr) return nullptr;
  for (const Kernel* kernel : SupportedKernels()) {
    if (std::strcmp(kernel->name, requested) == 0) return kernel;
  }
  return nullptr;
}

}  // namespace

const Kernel& ChooseKernel(const char* requested) {
  const Kernel* named = FindSupported(requested);
  return named != nullptr ? *named : *SupportedKernels().front();
}

const char* UnmetKernelRequest() {
  const char* requested = std::getenv("MARKCONV_KERNEL");
  if (requested == nullptr || *requested == '\0') return nullptr;
  return FindSupported(requested) == nullptr ? requested : nullptr;
}

// The kernel in use, and the operations of translation.h through it.

namespace {

// Chosen once, before main(); nothing runs a kernel before main(). Only a
// ScopedKernel changes it.
const Kernel* active = &ChooseKernel(std::getenv("MARKCONV_KERNEL"));

}  // namespace

size_t TranslatePlainLines(char* text, size_t size) {
  return active->translate_plain_lines(text, size);
}

size_t ShapeLines(const char* text, size_t size, size_t soft_limit, char* out,
                  size_t room, LineState* state, size_t* written) {
  return active->shape_lines(text, size, soft_limit, out, room, state, written);
}

const Kernel& ActiveKernel() { return *active; }

const char* KernelName(const Kernel& kernel) { return kernel.name; }

ScopedKernel::ScopedKernel(const Kernel& kernel) : before_(active) {
  active = &kernel;
}

ScopedKernel::~ScopedKernel() { active = before_; }
