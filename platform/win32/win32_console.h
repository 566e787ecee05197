#ifndef MARKCONV_PLATFORM_WIN32_WIN32_CONSOLE_H_
#define MARKCONV_PLATFORM_WIN32_WIN32_CONSOLE_H_

#include "platform/console.h"

// The standard output. Each line is written as soon as it ends, in one
// WriteFile of the whole line with CR LF. WriteFile works below the C
// runtime's text mode, so the bytes reach the output exactly as given, as in
// binary mode. A line that cannot be written is dropped: the console never
// stops a conversion.
class Win32Console : public Console {
 public:
  void WriteLine(const ShortString& text) override;
};

#endif  // MARKCONV_PLATFORM_WIN32_WIN32_CONSOLE_H_
