#ifndef MARKCONV_PLATFORM_WIN32_WIDE_COMMAND_LINE_H_
#define MARKCONV_PLATFORM_WIN32_WIDE_COMMAND_LINE_H_

#include "platform/command_line.h"

// The arguments as wmain receives them: count UTF-16 strings, the program's
// name first. Each name is the WTF-8 of its argument, so that every name
// Windows can hold, an unpaired surrogate included, comes back to the same
// file.
class WideCommandLine : public CommandLine {
 public:
  WideCommandLine(int count, const wchar_t* const* arguments)
      : count_(count), arguments_(arguments) {}

  int Count() const override;
  bool Name(int index, PathName* name) const override;

 private:
  int count_;
  const wchar_t* const* arguments_;
};

#endif  // MARKCONV_PLATFORM_WIN32_WIDE_COMMAND_LINE_H_
