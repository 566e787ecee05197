// Must not compile: the converter sees the translation only through
// translation.h; the kernels, and the hook that changes the kernel in use,
// are the translation's own.
#include "converter/translation/scoped_kernel.h"
