/*
 * Checks which kernels are offered, in what order, and which one runs. The expected lists come
 * from fixed facts of processors, from the facts of the machine the test runs on, or from the
 * system itself, and are compared as lists of names, so a wrong order fails as well as a wrong
 * member. The cases for fixed facts run on any processor, since choosing a kernel from facts does
 * not execute it. What the tests of the running processor cover depends on that processor and on
 * MARKCONV_KERNEL.
 */
#include "converter/translation/kernels.h"

#if defined(__arm__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "converter/translation/processor_facts.h"
#include "converter/translation/translation.h"
#include "gtest/gtest.h"

namespace {

// Copies each name into a string, so that lists compare by text and not by pointer, and so that
// the result outlives a temporary whose view() was passed in.
std::vector<std::string> Names(std::span<const Kernel* const> kernels) {
  std::vector<std::string> names;
  for (const Kernel* kernel : kernels) names.emplace_back(kernel->name);
  return names;
}

TEST(KernelsTest, ListsTheBestFirstAndTheScalarKernelLast) {
  std::span<const Kernel* const> kernels = SupportedKernels();
  ASSERT_FALSE(kernels.empty());
  EXPECT_STREQ(kernels.back()->name, "scalar");
  std::vector<std::string> names = Names(kernels);
  // A set drops duplicates, so the sizes agree only when no name repeats.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(),
            names.size())
      << "every name once";
  EXPECT_EQ(Names(KernelsFor(ReadProcessorFacts()).view()), names);
  // The kernels supported are those built, in the same order.
  std::vector<std::string> built = Names(BuiltKernels());
  // Erasing keeps the order of what stays: built as avx2, sse2, scalar with only sse2 and scalar
  // supported leaves sse2, scalar. A supported kernel missing from the built ones fails the
  // comparison too.
  std::erase_if(built, [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) == names.end();
  });
  EXPECT_EQ(built, names);
}

// Facts of processors: each feature as CPUID and XGETBV report it.
ProcessorFacts Facts(bool amd, int family, bool avx2, bool avx512,
                     uint64_t saved_state) {
  ProcessorFacts facts;
  facts.amd = amd;
  facts.family = family;
  facts.popcnt = true;
  // BMI1 and BMI2 follow avx2 here; a case that needs them apart changes the returned facts, as
  // no_bmi2 does.
  facts.bmi1 = facts.bmi2 = facts.avx2 = avx2;
  facts.avx512f = facts.avx512bw = facts.avx512vbmi = facts.avx512vbmi2 =
      avx512;
  facts.saved_state = saved_state;
  return facts;
}

TEST(KernelsTest, ChoosesByTheFactsOfTheProcessor) {
  // Bits of XCR0 as XGETBV returns them: 0x7 is x87, SSE and the upper YMM halves; 0xE7 adds bits
  // 5 to 7, the mask registers and the ZMM state. The 0x3 used in a case below lacks bit 2, so
  // even AVX2 is ruled out.
  constexpr uint64_t kYmm = 0x7, kZmm = 0xE7;
  ProcessorFacts skylake_x = Facts(false, 6, true, true, kZmm);
  skylake_x.avx512vbmi = skylake_x.avx512vbmi2 = false;  // F and BW only
  ProcessorFacts cannon_lake = Facts(false, 6, true, true, kZmm);
  cannon_lake.avx512vbmi2 = false;  // VBMI, but VBMI2 only from Ice Lake on
  ProcessorFacts no_bmi2 = Facts(false, 6, true, true, kZmm);
  // Both wide kernels depend on BMI2, so clearing this one fact leaves sse2 as the best.
  no_bmi2.bmi2 = false;
  struct Case {
    const char* processor;
    ProcessorFacts facts;
    std::vector<std::string> x86_64;  // the kernels chosen on x86-64
  } cases[] = {
      {"none of the features", {}, {"sse2", "scalar"}},
      {"Intel Haswell",
       Facts(false, 6, true, false, kYmm),
       {"avx2", "sse2", "scalar"}},
      {"Intel Ice Lake",
       Facts(false, 6, true, true, kZmm),
       {"avx512", "avx2", "sse2", "scalar"}},
      {"Intel Skylake-X: no VBMI, no VBMI2",
       skylake_x,
       {"avx2", "sse2", "scalar"}},
      {"Intel Cannon Lake: VBMI, no VBMI2",
       cannon_lake,
       {"avx2", "sse2", "scalar"}},
      {"AVX-512 without BMI2", no_bmi2, {"sse2", "scalar"}},
      {"AVX-512 where the system keeps no ZMM state",
       Facts(false, 6, true, true, kYmm),
       {"avx2", "sse2", "scalar"}},
      {"AVX2 where the system keeps no YMM state",
       Facts(false, 6, true, true, 0x3),
       {"sse2", "scalar"}},
      // pdep and pext are microcoded on AMD before family 19h.
      {"AMD Excavator (15h)",
       Facts(true, 0x15, true, false, kYmm),
       {"sse2", "scalar"}},
      {"AMD Zen 2 (17h)",
       Facts(true, 0x17, true, false, kYmm),
       {"sse2", "scalar"}},
      {"Hygon Dhyana (18h)",
       Facts(true, 0x18, true, false, kYmm),
       {"sse2", "scalar"}},
      {"AMD Zen 3 (19h)",
       Facts(true, 0x19, true, false, kYmm),
       {"avx2", "sse2", "scalar"}},
      {"AMD Zen 4 (19h)",
       Facts(true, 0x19, true, true, kZmm),
       {"avx512", "avx2", "sse2", "scalar"}},
      {"AMD Zen 5 (1Ah)",
       Facts(true, 0x1A, true, true, kZmm),
       {"avx512", "avx2", "sse2", "scalar"}},
  };
  for (const Case& c : cases) {
#if defined(__x86_64__)
    const std::vector<std::string>& expected = c.x86_64;
#elif defined(__aarch64__)
    // Facts of x86-64 change nothing elsewhere.
    const std::vector<std::string> expected = {"neon", "scalar"};
#else
    // No list is written down for other processors: the facts of each case must give what empty
    // facts give.
    const std::vector<std::string> expected = Names(KernelsFor({}).view());
#endif
    EXPECT_EQ(Names(KernelsFor(c.facts).view()), expected) << c.processor;
  }
}

TEST(KernelsTest, ChoosesNeonWhereTheProcessorHasAdvancedSimd) {
  ProcessorFacts with_neon;
  // Every other fact keeps its default, so a difference from the empty facts can only come from
  // this one.
  with_neon.neon = true;
  // Every aarch64 processor has it, a 32-bit ARM one only when it says so;
  // elsewhere the fact changes nothing.
#if defined(__aarch64__)
  const std::vector<std::string> with = {"neon", "scalar"};
  const std::vector<std::string>& without = with;
#elif defined(__arm__)
  const std::vector<std::string> with = {"neon", "scalar"};
  const std::vector<std::string> without = {"scalar"};
#else
  const std::vector<std::string> with = Names(KernelsFor({}).view());
  const std::vector<std::string>& without = with;
#endif
  EXPECT_EQ(Names(KernelsFor(with_neon).view()), with);
  EXPECT_EQ(Names(KernelsFor({}).view()), without);
}

#if defined(__arm__)
// Run by CTest on a processor with Advanced SIMD and on one without
// (kernels_test.without_neon, qemu's Cortex-R5F).
TEST(KernelsTest, RunsTheNeonKernelExactlyWhereTheSystemReportsIt) {
  // Asks the system directly rather than ReadProcessorFacts, so that a mistake in reading the
  // facts shows up here.
  const bool neon = (getauxval(AT_HWCAP) & HWCAP_NEON) != 0;
  EXPECT_STREQ(SupportedKernels().front()->name, neon ? "neon" : "scalar");
  EXPECT_STREQ(ActiveKernel().name, neon ? "neon" : "scalar");
}
#endif

TEST(KernelsTest, RunsTheAvx512KernelWhereTheProcessorHasIt) {
  const ProcessorFacts facts = ReadProcessorFacts();
  // The mask 0xE6 wants bits 1, 2, 5, 6 and 7 together: a saved state of 0x7 gives 0x6 and skips,
  // 0xE7 gives 0xE6 and goes on.
  if (!(facts.avx512f && facts.avx512bw && facts.avx512vbmi2 &&
        (facts.saved_state & 0xE6) == 0xE6)) {
    GTEST_SKIP() << "no AVX-512 BW and VBMI2 with the ZMM state saved here: "
                    "the avx512 kernel is not tested on this processor";
  }
  EXPECT_STREQ(SupportedKernels().front()->name, "avx512");
}

TEST(KernelsTest, ChoosesTheNamedKernelOrElseTheBest) {
  for (const Kernel* kernel : SupportedKernels()) {
    // Compares addresses: the choice must be the very object in the list, not an equal copy.
    EXPECT_EQ(&ChooseKernel(kernel->name), kernel) << kernel->name;
  }
  const Kernel* best = SupportedKernels().front();
  // Names match exactly: another case, a hyphen or a trailing space counts as unknown and falls
  // back to the best. The cast gives the null the type of the other elements, without which the
  // list's type could not be deduced.
  for (const char* requested :
       {static_cast<const char*>(nullptr), "", "AVX2", "avx-512", "scalar "}) {
    EXPECT_EQ(&ChooseKernel(requested), best)
        << (requested ? requested : "no name");
  }
}

TEST(KernelsTest, StartsWithTheKernelNamedByTheEnvironment) {
  // Run once as it is, and once more by CTest with MARKCONV_KERNEL=scalar.
  const char* requested = std::getenv("MARKCONV_KERNEL");
  // The null test comes first because strcmp may not be given a null pointer.
  if (requested != nullptr && std::strcmp(requested, "scalar") == 0) {
    EXPECT_STREQ(ActiveKernel().name, "scalar");
  } else if (requested == nullptr) {
    EXPECT_EQ(&ActiveKernel(), SupportedKernels().front());
  } else {
    // Any other value, the empty string included, must lead to the same kernel as passing it to
    // ChooseKernel.
    EXPECT_EQ(&ActiveKernel(), &ChooseKernel(requested));
  }
}

}  // namespace
