#ifndef MARKCONV_CONVERTER_CONVERT_FILE_H_
#define MARKCONV_CONVERTER_CONVERT_FILE_H_

#include "names/path_name.h"
#include "platform/console.h"
#include "platform/file_system.h"

// Converts the file called name: keeps it under the extension "401" (by
// renaming it) and writes the translated lines under the extension "LIS".
// Shows "File <name> Converted." when all went well, and "cannot continue,
// error renaming #<code>" when the rename failed or, with code 5, when the
// output name leads to the named file or to no regular file. Only regular
// files are converted; anything else, and a file that cannot be opened, is
// passed over in silence. Nothing is written through the output name: the
// translation goes into a new file beside it, which replaces the output name
// only once it is complete, so a conversion that fails leaves that name as it
// was. No file stays open. A large file's lines are converted on as many as
// `processors` threads (TranslateLines).
void ConvertFile(const PathName& name, FileSystem& file_system,
                 Console& console, int processors = 1);

#endif  // MARKCONV_CONVERTER_CONVERT_FILE_H_
