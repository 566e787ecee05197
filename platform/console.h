#ifndef MARKCONV_PLATFORM_CONSOLE_H_
#define MARKCONV_PLATFORM_CONSOLE_H_

#include <string_view>

// Where the user reads the program's lines.
class Console {
 public:
  virtual ~Console() = default;

  // Shows text as one line, whole however long (a line can hold a name of
  // any length the platform takes); the console ends it with CR LF.
  virtual void WriteLine(std::string_view text) = 0;
};

#endif  // MARKCONV_PLATFORM_CONSOLE_H_
