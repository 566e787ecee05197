#ifndef MARKCONV_PLATFORM_POSIX_STDOUT_CONSOLE_H_
#define MARKCONV_PLATFORM_POSIX_STDOUT_CONSOLE_H_

#include "platform/console.h"

// The standard output. Each line is written as soon as it ends, in one write
// of the whole line with its CR LF: a log of an interrupted run lists every
// file reported, and the lines of runs sharing a pipe are never torn. An
// output that takes no more for now (a pipe that someone else made
// non-blocking) is waited for, so no line is dropped; a line that cannot be
// written at all is: the console never stops a conversion.
class StdoutConsole : public Console {
 public:
  void WriteLine(std::string_view text) override;
};

#endif  // MARKCONV_PLATFORM_POSIX_STDOUT_CONSOLE_H_
