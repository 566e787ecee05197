#ifndef MARKCONV_FILENAMES_FORCE_EXTENSION_H_
#define MARKCONV_FILENAMES_FORCE_EXTENSION_H_

#include "shortstring/short_string.h"

// name with its extension replaced by extension (given without the dot), or
// with a dot and extension added when it has none. Only the backslash
// separates directories. The result is not cut to a PathName: it can be
// longer than the name.
ShortString ForceExtension(const ShortString& name,
                           const ShortString& extension);

#endif  // MARKCONV_FILENAMES_FORCE_EXTENSION_H_
