/*
 * Keeps only the address of kernel, which must outlive its use.
 */
#include "testing/support/use_kernel.h"

void UseKernel(const Kernel& kernel) { kernels_internal::active = &kernel; }
