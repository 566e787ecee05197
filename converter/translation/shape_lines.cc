/*
 * Hands the call to the kernel in use, which receives the caller's state and written pointers
 * unchanged.
 */
#include "converter/translation/shape_lines.h"

#include "converter/translation/kernels.h"

size_t ShapeLines(const char* text, size_t size, size_t soft_limit, char* out,
                  size_t room, LineState* state, size_t* written) {
  return ActiveKernel().shape_lines(text, size, soft_limit, out, room, state,
                                    written);
}
