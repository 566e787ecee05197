#ifndef MARKCONV_TESTING_SUPPORT_EACH_KERNEL_H_
#define MARKCONV_TESTING_SUPPORT_EACH_KERNEL_H_

#include <string>

#include "converter/translation/kernels.h"
#include "gtest/gtest.h"
#include "testing/support/use_kernel.h"

// A parameterised test that runs once for each kernel this processor can
// run, the scalar one included, with that kernel in use:
//
//   class FooTest : public EachKernelTest {};
//   TEST_P(FooTest, ...) { ... }
//   INSTANTIATE_TEST_SUITE_P(Kernels, FooTest, EachKernel(), KernelName);
class EachKernelTest : public ::testing::TestWithParam<const Kernel*> {
 protected:
  void SetUp() override { UseKernel(*GetParam()); }
  void TearDown() override { UseKernel(before_); }

 private:
  const Kernel& before_ = ActiveKernel();
};

inline auto EachKernel() { return ::testing::ValuesIn(SupportedKernels()); }

inline std::string KernelName(
    const ::testing::TestParamInfo<const Kernel*>& info) {
  return info.param->name;
}

#endif  // MARKCONV_TESTING_SUPPORT_EACH_KERNEL_H_
