#ifndef MARKCONV_CONVERTER_TRANSLATION_SCOPED_KERNEL_H_
#define MARKCONV_CONVERTER_TRANSLATION_SCOPED_KERNEL_H_

#include "converter/translation/translation.h"

// Puts kernel to use in place of the kernel in use, for the life of this
// object, so that a test can run each kernel the processor runs; the kernel
// before is in use again after. The program never changes its kernel: only
// testing/ sees this header.
class ScopedKernel {
 public:
  explicit ScopedKernel(const Kernel& kernel);
  ~ScopedKernel();
  ScopedKernel(const ScopedKernel&) = delete;
  ScopedKernel& operator=(const ScopedKernel&) = delete;

 private:
  const Kernel* const before_;
};

#endif  // MARKCONV_CONVERTER_TRANSLATION_SCOPED_KERNEL_H_
