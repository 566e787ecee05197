#ifndef MARKCONV_PLATFORM_POSIX_RENAME_FALLBACKS_H_
#define MARKCONV_PLATFORM_POSIX_RENAME_FALLBACKS_H_

// The ways to rename without replacing where the system has no rename that
// refuses to (RENAME_NOREPLACE, Linux's own) or the file system refuses it,
// in the order they are tried; each returns a DOS error number. Each name is
// taken in the folder open as the descriptor before it (AT_FDCWD: the
// current folder), and no symbolic link at either is followed.

// Links the new name first, which fails when anything is there, and only
// then removes the old name; should that fail, the new name goes again and
// the file stays as it was. 1 when the link is refused for any reason but a
// taken name (see LinkRefusal), for the placeholder way to follow.
[[nodiscard]] int RenameByLink(int from_folder, const char* from, int to_folder,
                               const char* to);

// What a link refused with the errno value error means for the rename: 5
// (the new name is taken) only for EEXIST; the code of the error where the
// names themselves are wrong (a missing name or folder, a name too long, a
// loop), which the placeholder would meet too; else 1, to go on to the
// placeholder way.
[[nodiscard]] int LinkRefusal(int error);

// The last resort, for file systems that can neither rename without
// replacing nor link (exFAT and FAT through FUSE, many network shares): makes
// the new name exclusively as an empty placeholder, which fails when anything
// is there, and then renames onto it. Another run that comes between finds
// the name taken; only a program that itself replaces names could.
[[nodiscard]] int RenameUnlessTaken(int from_folder, const char* from,
                                    int to_folder, const char* to);

#endif  // MARKCONV_PLATFORM_POSIX_RENAME_FALLBACKS_H_
