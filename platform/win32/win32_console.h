#ifndef MARKCONV_PLATFORM_WIN32_WIN32_CONSOLE_H_
#define MARKCONV_PLATFORM_WIN32_WIN32_CONSOLE_H_

#include <cstddef>
#include <string_view>

#include "platform/console.h"
#include "shortstring/path_name.h"

// The standard output. Each line is written as soon as it ends, in one
// WriteFile of the whole line with CR LF (a line longer than any the program
// shows, more than kMaxWhole bytes, in two). WriteFile works below the C
// runtime's text mode, so the bytes reach the output exactly as given, as in
// binary mode. A line that cannot be written is dropped: the console never
// stops a conversion.
class Win32Console : public Console {
 public:
  // The longest line written in one piece: room for a whole name and the
  // words around it.
  static constexpr size_t kMaxWhole = 2 * PathName::kMax;

  void WriteLine(std::string_view text) override;
};

#endif  // MARKCONV_PLATFORM_WIN32_WIN32_CONSOLE_H_
