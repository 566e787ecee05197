#ifndef MARKCONV_TESTING_SUPPORT_USE_KERNEL_H_
#define MARKCONV_TESTING_SUPPORT_USE_KERNEL_H_

#include "converter/translation/kernels.h"

// Puts kernel to use from now on, in place of the one chosen at start-up, so
// that a test can run each kernel the processor runs.
void UseKernel(const Kernel& kernel);

#endif  // MARKCONV_TESTING_SUPPORT_USE_KERNEL_H_
