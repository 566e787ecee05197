#ifndef MARKCONV_TESTING_SUPPORT_PATH_NAMES_H_
#define MARKCONV_TESTING_SUPPORT_PATH_NAMES_H_

#include <cstdlib>
#include <string_view>

#include "names/path_name.h"

// text as a PathName, whole. A test that makes a name longer than a PathName
// holds is wrong, and ends at once.
inline PathName NameOf(std::string_view text) {
  PathName name;
  if (!PathName::Make(text, &name)) std::abort();
  return name;
}

#endif  // MARKCONV_TESTING_SUPPORT_PATH_NAMES_H_
