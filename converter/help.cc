/*
 * Compares the only argument with fixed words and, on a match, writes fixed lines to the console.
 * Words and text are chosen at compile time, so a Windows build takes --help for a file name, and
 * other builds take /? for one. A true result makes main exit with 0 before it looks at the kernel
 * or thread requests.
 */
#include "converter/help.h"

#include <string_view>

#include "names/path_name.h"

namespace {

// The first line of the help: what the program is, and its version.
constexpr std::string_view kWhat =
    "markconv " MARKCONV_VERSION
    ": converts the markers of DOS text templates.";

#if defined(_WIN32)
constexpr std::string_view kHelpArgument = "/?";
constexpr std::string_view kHelp[] = {
    "Usage: markconv FILE...   (* and ? in a name are expanded)",
    "Renames each FILE to the extension 401, its backup, and writes its",
    "translation under the extension LIS: each of 33 markers @XX@ becomes",
    "#XX#, each line ends in CR LF. /? alone shows this.",
    "The manual: markconv.txt, beside markconv.exe.",
};
#else
constexpr std::string_view kHelpArgument = "--help";
constexpr std::string_view kVersionArgument = "--version";
constexpr std::string_view kVersion = "markconv " MARKCONV_VERSION;
constexpr std::string_view kHelp[] = {
    "Usage: markconv FILE...",
    "Renames each FILE to the extension 401, its backup, and writes its",
    "translation under the extension LIS: each of 33 markers @XX@ becomes",
    "#XX#, each line ends in CR LF. --help or --version alone shows this or",
    "the version.",
    "The manual: man markconv",
};
#endif

}  // namespace

bool ShowHelpAskedFor(const CommandLine& command_line, Console& console) {
  PathName argument;
  // The count is tested first, so Name is asked for index 0 only when there is one. An argument
  // that Name cannot deliver is no request either: RunConversion then skips it.
  if (command_line.Count() != 1 || !command_line.Name(0, &argument)) {
    return false;
  }
#if !defined(_WIN32)
  // Windows programs show their version in their help.
  if (argument.view() == kVersionArgument) {
    console.WriteLine(kVersion);
    return true;
  }
#endif
  if (argument.view() != kHelpArgument) return false;
  console.WriteLine(kWhat);
  for (std::string_view line : kHelp) console.WriteLine(line);
  return true;
}
