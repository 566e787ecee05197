#ifndef MARKCONV_PLATFORM_WIN32_WIN32_CONSOLE_H_
#define MARKCONV_PLATFORM_WIN32_WIN32_CONSOLE_H_

#include <cstddef>
#include <string_view>

#include "names/path_name.h"
#include "platform/console.h"

// The standard output. A line's text is WTF-8, as names are; it is shown as
// the user typed the names, each line as soon as it ends, in one call with
// its CR LF (a line longer than any the program shows, more than kMaxWhole
// bytes, in several):
// - on a console, as UTF-16 with WriteConsoleW, whatever its code page;
// - anywhere else (a pipe, a file), as the console's own commands write when
//   redirected: with WriteFile in the console's output code page, or the
//   OEM code page where the process has no console, with ? for what that
//   code page cannot show. WriteFile works below the C runtime's text mode,
//   so CR LF is exactly that.
// An unpaired surrogate and a byte that is not WTF-8 are shown as what the
// output shows for what it cannot show. A line that cannot be written is
// dropped: the console never stops a conversion.
class Win32Console : public Console {
 public:
  // The longest line written in one piece: room for a whole name and the
  // words around it.
  static constexpr size_t kMaxWhole = 2 * PathName::kMax;

  void WriteLine(std::string_view text) override;

 private:
  // How the standard output was found to take text: looked up again when
  // the standard output is another handle, so that one set later is used.
  void* output_ = nullptr;
  bool console_ = false;
  unsigned code_page_ = 0;
};

#endif  // MARKCONV_PLATFORM_WIN32_WIN32_CONSOLE_H_
