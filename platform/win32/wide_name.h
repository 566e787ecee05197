#ifndef MARKCONV_PLATFORM_WIN32_WIDE_NAME_H_
#define MARKCONV_PLATFORM_WIN32_WIDE_NAME_H_

#include "names/path_name.h"
#include "platform/win32/long_path.h"

// A name as the wide calls of Windows take it: the UTF-16 of its WTF-8, in
// the form LongPathForm gives, ended by a NUL. Every name the Win32 layer
// hands to Windows goes through it.
class WideName {
 public:
  explicit WideName(const PathName& name);

  // 0 when the name is ready; otherwise 3, the code of a name the system
  // cannot take: one that is not WTF-8, or too long in its \\?\ form.
  [[nodiscard]] int code() const { return code_; }
  const wchar_t* get() const { return path_; }

 private:
  int code_;
  wchar_t path_[kLongPathRoom];
};

#endif  // MARKCONV_PLATFORM_WIN32_WIDE_NAME_H_
