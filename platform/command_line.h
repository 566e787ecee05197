#ifndef MARKCONV_PLATFORM_COMMAND_LINE_H_
#define MARKCONV_PLATFORM_COMMAND_LINE_H_

#include "names/path_name.h"

// The arguments the program was started with, after its own name, each as
// the name the file services take.
class CommandLine {
 public:
  virtual ~CommandLine() = default;

  // How many arguments there are.
  [[nodiscard]] virtual int Count() const = 0;

  // Puts argument index (0 to Count() - 1) whole into *name and returns
  // true; false when it is longer than a PathName holds, since a cut name
  // could name another file.
  [[nodiscard]] virtual bool Name(int index, PathName* name) const = 0;
};

#endif  // MARKCONV_PLATFORM_COMMAND_LINE_H_
