#ifndef MARKCONV_NAMES_FORCE_EXTENSION_H_
#define MARKCONV_NAMES_FORCE_EXTENSION_H_

#include <string_view>

#include "names/path_name.h"

// Sets *result to name with its extension replaced by extension (given
// without the dot), or with a dot and extension added when it has none. The
// slash and the backslash separate directories: a dot followed by either
// belongs to a directory name, so the result always stays in the name's own
// directory. Returns false, with *result empty, when the result would be
// longer than a PathName holds: a derived name is never cut, as a cut one
// could name another file.
[[nodiscard]] bool ForceExtension(const PathName& name,
                                  std::string_view extension, PathName* result);

#endif  // MARKCONV_NAMES_FORCE_EXTENSION_H_
