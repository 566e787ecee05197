/*
 * Converts a name to UTF-16 and then to its long form; the first failure settles the code.
 */
#include "platform/win32/wide_name.h"

#include "platform/dos_codes.h"
#include "platform/wtf8/wtf8.h"

WideName::WideName(const PathName& name) {
  // WTF-8 has no more UTF-16 units than bytes.
  wchar_t given[PathName::kMax + 1];
  // The limit keeps given's last unit for the NUL.
  size_t units = WideFromWtf8(name.view(), given, PathName::kMax);
  if (units == kNotConverted) {
    code_ = kPathNotFound;
    path_[0] = L'\0';
    return;
  }
  given[units] = L'\0';
  code_ = LongPathForm(given, path_);
}
