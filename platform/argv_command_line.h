#ifndef MARKCONV_PLATFORM_ARGV_COMMAND_LINE_H_
#define MARKCONV_PLATFORM_ARGV_COMMAND_LINE_H_

#include "platform/command_line.h"

// The arguments as main receives them where names are bytes, as on Linux:
// count C strings, the program's name first. Each name is its bytes.
class ArgvCommandLine : public CommandLine {
 public:
  ArgvCommandLine(int count, const char* const* arguments)
      : count_(count), arguments_(arguments) {}

  int Count() const override { return count_ > 1 ? count_ - 1 : 0; }

  bool Name(int index, PathName* name) const override {
    return PathName::Make(arguments_[index + 1], name);
  }

 private:
  int count_;
  const char* const* arguments_;
};

#endif  // MARKCONV_PLATFORM_ARGV_COMMAND_LINE_H_
