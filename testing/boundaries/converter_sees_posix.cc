// Must not compile: the converter sees the platform only through its
// interfaces.
#include "platform/posix/errno_codes.h"
