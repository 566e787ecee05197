#include "platform/win32/wide_command_line.h"

#include <cwchar>

#include "platform/wtf8/wtf8.h"

int WideCommandLine::Count() const { return count_ > 1 ? count_ - 1 : 0; }

bool WideCommandLine::Name(int index, PathName* name) const {
  const wchar_t* argument = arguments_[index + 1];
  PathName converted;
  size_t length = Wtf8FromWide(argument, std::wcslen(argument),
                               converted.mutable_data(), PathName::kMax);
  if (length == kNotConverted) return false;
  converted.set_length(static_cast<int>(length));
  *name = converted;
  return true;
}
