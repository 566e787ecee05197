#ifndef MARKCONV_PLATFORM_STDOUT_CONSOLE_H_
#define MARKCONV_PLATFORM_STDOUT_CONSOLE_H_

#include <cstddef>

#include "platform/console.h"

// The standard output. On a terminal each line is shown as soon as it ends;
// redirected, lines are collected in blocks and the last block is written by
// Flush. Console output that cannot be written is dropped: it never stops a
// conversion.
class StdoutConsole : public Console {
 public:
  StdoutConsole();
  StdoutConsole(const StdoutConsole&) = delete;
  StdoutConsole& operator=(const StdoutConsole&) = delete;

  void WriteLine(const ShortString& text) override;
  void Flush();

 private:
  static constexpr size_t kBlockSize = 4096;

  bool line_by_line_;
  size_t used_ = 0;
  char block_[kBlockSize];
};

#endif  // MARKCONV_PLATFORM_STDOUT_CONSOLE_H_
