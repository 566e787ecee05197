#ifndef MARKCONV_TESTING_SUPPORT_EACH_KERNEL_H_
#define MARKCONV_TESTING_SUPPORT_EACH_KERNEL_H_

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "converter/translation/kernels.h"
#include "converter/translation/scoped_kernel.h"
#include "converter/translation/translation.h"
#include "gtest/gtest.h"

// A parameterised test that runs once for each kernel this build holds, with
// that kernel in use; where the processor does not run a kernel, its tests
// say they are skipped:
//
//   class FooTest : public EachKernelTest {};
//   TEST_P(FooTest, ...) { ... }
//   INSTANTIATE_TEST_SUITE_P(Kernels, FooTest, EachKernel(), KernelParamName);
class EachKernelTest : public ::testing::TestWithParam<const Kernel*> {
 protected:
  void SetUp() override {
    std::span<const Kernel* const> supported = SupportedKernels();
    if (std::find(supported.begin(), supported.end(), GetParam()) ==
        supported.end()) {
      GTEST_SKIP() << "this processor does not run the " << GetParam()->name
                   << " kernel";
    }
    kernel_.emplace(*GetParam());
  }
  void TearDown() override { kernel_.reset(); }

 private:
  std::optional<ScopedKernel> kernel_;
};

inline auto EachKernel() { return ::testing::ValuesIn(BuiltKernels()); }

inline std::string KernelParamName(
    const ::testing::TestParamInfo<const Kernel*>& info) {
  return info.param->name;
}

#endif  // MARKCONV_TESTING_SUPPORT_EACH_KERNEL_H_
