#ifndef MARKCONV_NAMES_HAS_EXTENSION_H_
#define MARKCONV_NAMES_HAS_EXTENSION_H_

#include <cstdint>

#include "names/path_name.h"

// Internal to the file-name module; other modules call ForceExtension.
//
// Whether name ends in an extension: it has a dot, and no slash or backslash
// stands anywhere behind its last dot (a separator there makes the dot part
// of a directory name). *dot_position is set to the position of the last dot,
// counted from 1, or 0 when there is none, whatever the result.
[[nodiscard]] bool HasExtension(const PathName& name, uint16_t* dot_position);

#endif  // MARKCONV_NAMES_HAS_EXTENSION_H_
