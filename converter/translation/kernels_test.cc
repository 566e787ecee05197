#include "converter/translation/kernels.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "gtest/gtest.h"

namespace {

TEST(KernelsTest, ListsTheBestFirstAndTheScalarKernelLast) {
  std::span<const Kernel* const> kernels = SupportedKernels();
  ASSERT_FALSE(kernels.empty());
  EXPECT_STREQ(kernels.back()->name, "scalar");
  std::set<std::string> names;
  for (const Kernel* kernel : kernels) names.insert(kernel->name);
  EXPECT_EQ(names.size(), kernels.size()) << "every name once";
#if defined(__x86_64__)
  EXPECT_EQ(names.count("sse2"), 1u) << "SSE2 is part of x86-64";
  EXPECT_EQ(names.count("avx2"), __builtin_cpu_supports("avx2") &&
                                         __builtin_cpu_supports("bmi") &&
                                         __builtin_cpu_supports("bmi2")
                                     ? 1u
                                     : 0u);
  EXPECT_STREQ(kernels.front()->name, names.count("avx2") ? "avx2" : "sse2");
#endif
}

TEST(KernelsTest, ChoosesTheNamedKernelOrElseTheBest) {
  for (const Kernel* kernel : SupportedKernels()) {
    EXPECT_EQ(&ChooseKernel(kernel->name), kernel) << kernel->name;
  }
  const Kernel* best = SupportedKernels().front();
  for (const char* requested :
       {static_cast<const char*>(nullptr), "", "AVX2", "neon", "scalar "}) {
    EXPECT_EQ(&ChooseKernel(requested), best)
        << (requested ? requested : "no name");
  }
}

TEST(KernelsTest, StartsWithTheKernelNamedByTheEnvironment) {
  // Run once as it is, and once more by CTest with MARKCONV_KERNEL=scalar.
  const char* requested = std::getenv("MARKCONV_KERNEL");
  if (requested != nullptr && std::strcmp(requested, "scalar") == 0) {
    EXPECT_STREQ(ActiveKernel().name, "scalar");
  } else if (requested == nullptr) {
    EXPECT_EQ(&ActiveKernel(), SupportedKernels().front());
  } else {
    EXPECT_EQ(&ActiveKernel(), &ChooseKernel(requested));
  }
}

}  // namespace
