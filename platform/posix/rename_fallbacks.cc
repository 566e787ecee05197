#include "platform/posix/rename_fallbacks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos_codes.h"
#include "platform/posix/errno_codes.h"

namespace {

int LastError() { return DosCodeFromErrno(errno); }

}  // namespace

int LinkRefusal(int error) {
  switch (error) {
    case EEXIST:
      return kAccessDenied;
    // The names themselves are wrong: the placeholder would be refused alike.
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosCodeFromErrno(error);
    // Anything else refuses only the link: EPERM is what a file system
    // without hard links gives (exFAT, FAT), EACCES what sshfs gives for a
    // server's, EOPNOTSUPP what some network shares give, EXDEV, EMLINK.
    default:
      return kInvalidFunction;
  }
}

int RenameByLink(int from_folder, const char* from, int to_folder,
                 const char* to) {
  if (linkat(from_folder, from, to_folder, to, 0) != 0) {
    return LinkRefusal(errno);
  }
  if (unlinkat(from_folder, from, 0) != 0) {
    // The rename failed, so the file keeps only its old name.
    int code = LastError();
    unlinkat(to_folder, to, 0);
    return code;
  }
  return kSuccess;
}

int RenameUnlessTaken(int from_folder, const char* from, int to_folder,
                      const char* to) {
  // A crash between the two steps leaves the placeholder, empty, and the
  // file under its old name: no byte is lost.
  int placeholder =
      openat(to_folder, to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (placeholder < 0) return LastError();
  close(placeholder);
  if (renameat(from_folder, from, to_folder, to) != 0) {
    int code = LastError();
    unlinkat(to_folder, to, 0);
    return code;
  }
  return kSuccess;
}
