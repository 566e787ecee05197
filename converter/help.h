#ifndef MARKCONV_CONVERTER_HELP_H_
#define MARKCONV_CONVERTER_HELP_H_

#include "platform/command_line.h"
#include "platform/console.h"

// The help and the version, for whoever asks a program what it is. They are
// asked for by the only argument: "--help" and "--version", or on Windows
// "/?", as Windows programs are asked, whose help shows the version too.
// Any other command line, these words among other names included, is a
// conversion of the files it names.

// Shows the help or the version on the console when the command line asks
// for one, and returns true; returns false, showing nothing, otherwise.
bool ShowHelpAskedFor(const CommandLine& command_line, Console& console);

#endif  // MARKCONV_CONVERTER_HELP_H_
