/*
 * Serves the arguments after the program's name, each converted to WTF-8 when asked for.
 */
#include "platform/win32/wide_command_line.h"

#include <cwchar>
#include <string_view>

#include "platform/wtf8/wtf8.h"

int WideCommandLine::Count() const { return count_ > 1 ? count_ - 1 : 0; }

// index is not checked: it must be from 0 to Count() - 1.
bool WideCommandLine::Name(int index, PathName* name) const {
  const wchar_t* argument = arguments_[index + 1];
  char converted[PathName::kMax];
  size_t length = Wtf8FromWide(argument, std::wcslen(argument), converted,
                               sizeof converted);
  return length != kNotConverted &&
         PathName::Make(std::string_view(converted, length), name);
}
