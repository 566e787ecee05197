#ifndef MARKCONV_CONVERTER_CONVERT_FILE_H_
#define MARKCONV_CONVERTER_CONVERT_FILE_H_

#include "platform/console.h"
#include "platform/file_system.h"
#include "shortstring/path_name.h"

// Converts the file called name: keeps it under the extension "401" (by
// renaming it) and writes the translated lines under the extension "LIS".
// Shows "File <name> Converted." when all went well, and "cannot continue,
// error renaming #<code>" when the rename failed or, with code 5, when the
// output name leads to the named file, an existing backup or no regular
// file. Only regular files are converted; anything else, and a file that
// cannot be opened, is passed over in silence. The output is never emptied
// or written when it is the file read or an existing backup, whatever name
// leads there. No file stays open.
void ConvertFile(const PathName& name, FileSystem& file_system,
                 Console& console);

#endif  // MARKCONV_CONVERTER_CONVERT_FILE_H_
