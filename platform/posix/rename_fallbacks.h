#ifndef MARKCONV_PLATFORM_POSIX_RENAME_FALLBACKS_H_
#define MARKCONV_PLATFORM_POSIX_RENAME_FALLBACKS_H_

// The ways to rename without replacing where RENAME_NOREPLACE is missing,
// in the order they are tried; each returns a DOS error number.

// Links the new name first, which fails when it exists, and only then
// removes the old name. 1 when the file system has no hard links.
int RenameByLink(const char* from, const char* to);

// Looks whether the new name exists, and renames only when it does not. Not
// atomic: the last resort.
int RenameUnlessTaken(const char* from, const char* to);

#endif  // MARKCONV_PLATFORM_POSIX_RENAME_FALLBACKS_H_
