#ifndef MARKCONV_PLATFORM_C_NAME_H_
#define MARKCONV_PLATFORM_C_NAME_H_

#include <cstring>

#include "names/path_name.h"

// A name as the C string the system calls take, ended by a NUL. A PathName
// holds no more than the platform takes, so the whole name always fits.
class CName {
 public:
  explicit CName(const PathName& name) {
    std::memcpy(text_, name.data(), static_cast<size_t>(name.length()));
    text_[name.length()] = '\0';
  }
  const char* get() const { return text_; }

 private:
  char text_[PathName::kMax + 1];
};

#endif  // MARKCONV_PLATFORM_C_NAME_H_
