#ifndef MARKCONV_PLATFORM_WIN32_LONG_PATH_H_
#define MARKCONV_PLATFORM_WIN32_LONG_PATH_H_

#include <cstddef>

// The longest path the wide calls take, in UTF-16 units, and the room for it
// with its NUL.
inline constexpr size_t kLongestPath = 32767;
inline constexpr size_t kLongPathRoom = kLongestPath + 1;

// Windows takes a path of MAX_PATH (260) characters or more, counted whole
// (the current directory joined to a relative name), only in the \\?\ form
// of its full path; that form is handed to the file system as it is, without
// the usual resolution of / and of . and .. parts.
//
// Writes to path the NUL-terminated form of the NUL-terminated name that the
// wide calls take whatever its length:
// - the name itself when it and its full path are shorter than MAX_PATH, and
//   a name already in the \\?\ form or naming a device (\\.\ ...);
// - otherwise the full path (GetFullPathNameW: joined to the current
//   directory, or that of the drive named, separators made \, . and .. parts
//   resolved) as \\?\C:\... or, for a share, \\?\UNC\server\share\....
// Returns 0, or 3 when the form is longer than the wide calls take.
[[nodiscard]] int LongPathForm(const wchar_t* name,
                               wchar_t (&path)[kLongPathRoom]);

#endif  // MARKCONV_PLATFORM_WIN32_LONG_PATH_H_
