/*
 * Forwards to the kernel in use, asked for at each call.
 */
#include "converter/translation/plain_lines.h"

#include "converter/translation/kernels.h"

size_t TranslatePlainLines(char* text, size_t size) {
  return ActiveKernel().translate_plain_lines(text, size);
}
