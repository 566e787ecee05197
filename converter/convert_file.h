#ifndef MARKCONV_CONVERTER_CONVERT_FILE_H_
#define MARKCONV_CONVERTER_CONVERT_FILE_H_

#include "platform/console.h"
#include "platform/file_system.h"
#include "shortstring/short_string.h"

// Converts the file called name: keeps it under the extension "401" (by
// renaming it) and writes the translated lines under the extension "LIS".
// Shows "File <name> Converted." when all went well, and "cannot continue,
// error renaming #<code>" when the rename failed; a file that cannot be
// opened is passed over in silence. No file stays open.
void ConvertFile(const PathName& name, FileSystem& file_system,
                 Console& console);

#endif  // MARKCONV_CONVERTER_CONVERT_FILE_H_
