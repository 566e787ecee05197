#include "converter/translation/kernels.h"

#include <cstdlib>
#include <cstring>

#include "converter/translation/kernel_sets.h"
#include "converter/translation/processor_facts.h"
#include "converter/translation/scoped_kernel.h"
#include "converter/translation/translation.h"

// Each kernel is made by the build from kernels/kernel.inc for each
// instruction set that converter/translation/CMakeLists.txt lists, in the
// namespace of its vector layer (simd/NAME.h), and is null where this build
// does not compile the set; kernel_sets.h, made by the build from that list,
// names them for the declarations below. A new instruction set is its layer,
// its name in that list and its line in kCandidates below. The tests run every
// kernel listed there that the processor runs.
#define MARKCONV_DECLARE_KERNEL(name) \
  namespace simd::name {              \
  extern const Kernel* const kBuilt;  \
  }
MARKCONV_KERNEL_SETS(MARKCONV_DECLARE_KERNEL)
#undef MARKCONV_DECLARE_KERNEL

namespace {

// The address of a kernel's pointer, which its own file sets, is a constant
// here: the table is set before any code runs.
struct Candidate {
  const Kernel* const* kernel;
  bool (*runs_well)(const ProcessorFacts&);
};

bool Always(const ProcessorFacts& /*facts*/) { return true; }

// pdep and pext, which Deposit and Extract are, take hundreds of cycles on
// AMD's processors before family 19h (Zen 3), though they have BMI2.
bool FastBitDeposit(const ProcessorFacts& facts) {
  return facts.bmi1 && facts.bmi2 && !(facts.amd && facts.family < 0x19);
}

bool RunsAvx2Well(const ProcessorFacts& facts) {
  constexpr uint64_t kYmm = 0x6;  // the SSE and AVX state
  return facts.avx2 && facts.popcnt && FastBitDeposit(facts) &&
         (facts.saved_state & kYmm) == kYmm;
}

bool RunsAvx512Well(const ProcessorFacts& facts) {
  constexpr uint64_t kZmm = 0xE6;  // and the opmask and all of the ZMM state
  return facts.avx512f && facts.avx512bw && facts.avx512vbmi &&
         facts.avx512vbmi2 && facts.popcnt && FastBitDeposit(facts) &&
         (facts.saved_state & kZmm) == kZmm;
}

// On aarch64 every processor has Advanced SIMD; a 32-bit ARM one says so.
bool RunsNeon([[maybe_unused]] const ProcessorFacts& facts) {
#if defined(__aarch64__)
  return true;
#else
  return facts.neon;
#endif
}

// Every kernel, the best first, with the check of the processor's facts that
// guards it; those this build does not compile are null.
constexpr Candidate kCandidates[] = {
    {&simd::avx512::kBuilt, &RunsAvx512Well},
    {&simd::avx2::kBuilt, &RunsAvx2Well},
    {&simd::sse2::kBuilt, &Always},
    {&simd::neon::kBuilt, &RunsNeon},
    {&simd::vsx::kBuilt, &Always},
    {&simd::scalar::kBuilt, &Always},
};
constexpr size_t kCandidateCount = sizeof kCandidates / sizeof kCandidates[0];
static_assert(kCandidateCount <= KernelList{}.kernels.size());

const KernelList& Built() {
  static const KernelList built = [] {
    KernelList list;
    for (const Candidate& candidate : kCandidates) {
      if (*candidate.kernel != nullptr)
        list.kernels[list.count++] = *candidate.kernel;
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
    if (*candidate.kernel != nullptr && candidate.runs_well(facts))
      list.kernels[list.count++] = *candidate.kernel;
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
