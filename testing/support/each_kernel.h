#ifndef MARKCONV_TESTING_SUPPORT_EACH_KERNEL_H_
#define MARKCONV_TESTING_SUPPORT_EACH_KERNEL_H_

#include <algorithm>
#include <string>

#include "converter/translation/kernels.h"
#include "gtest/gtest.h"
#include "testing/support/use_kernel.h"

// A parameterised test that runs once for each kernel this build holds, with
// that kernel in use; where the processor does not run a kernel, its tests
// say they are skipped:
//
//   class FooTest : public EachKernelTest {};
//   TEST_P(FooTest, ...) { ... }
//   INSTANTIATE_TEST_SUITE_P(Kernels, FooTest, EachKernel(), KernelName);
class EachKernelTest : public ::testing::TestWithParam<const Kernel*> {
 protected:
  void SetUp() override {
    std::span<const Kernel* const> supported = SupportedKernels();
    if (std::find(supported.begin(), supported.end(), GetParam()) ==
        supported.end()) {
      GTEST_SKIP() << "this processor does not run the " << GetParam()->name
                   << " kernel";
    }
    UseKernel(*GetParam());
  }
  void TearDown() override { UseKernel(before_); }

 private:
  const Kernel& before_ = ActiveKernel();
};

inline auto EachKernel() { return ::testing::ValuesIn(BuiltKernels()); }

inline std::string KernelName(
    const ::testing::TestParamInfo<const Kernel*>& info) {
  return info.param->name;
}

#endif  // MARKCONV_TESTING_SUPPORT_EACH_KERNEL_H_
