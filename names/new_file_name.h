#ifndef MARKCONV_NAMES_NEW_FILE_NAME_H_
#define MARKCONV_NAMES_NEW_FILE_NAME_H_

#include "names/path_name.h"

// The names the new file of a conversion can have, the file the translation
// is written into before it takes the output name: the named file's name
// with the extension "$$$", the old sign of a file in the making, and where
// that is taken "$01" to "$99". Each is beside the output and as long as the
// output name, so it fits wherever that does.
inline constexpr int kNewFileNames = 100;

// Sets *result to the name of attempt 0 to kNewFileNames - 1 for the named
// file name; false, with *result empty, when it would not fit.
[[nodiscard]] bool NewFileName(const PathName& name, int attempt,
                               PathName* result);

#endif  // MARKCONV_NAMES_NEW_FILE_NAME_H_
