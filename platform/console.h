#ifndef MARKCONV_PLATFORM_CONSOLE_H_
#define MARKCONV_PLATFORM_CONSOLE_H_

#include "shortstring/short_string.h"

// Where the user reads the program's lines.
class Console {
 public:
  virtual ~Console() = default;

  // Shows text as one line; the console ends it with CR LF.
  virtual void WriteLine(const ShortString& text) = 0;
};

#endif  // MARKCONV_PLATFORM_CONSOLE_H_
