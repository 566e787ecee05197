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

int RenameByLink(const char* from, const char* to) {
  if (link(from, to) != 0) {
    // EPERM is also what a file system without hard links gives (exFAT,
    // FAT), EOPNOTSUPP what some network shares give.
    if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS ||
        errno == EMLINK) {
      return kInvalidFunction;
    }
    return LastError();
  }
  if (unlink(from) != 0) {
    // The rename failed, so the file keeps only its old name.
    int code = LastError();
    unlink(to);
    return code;
  }
  return kSuccess;
}

int RenameUnlessTaken(const char* from, const char* to) {
  // A crash between the two steps leaves the placeholder, empty, and the
  // file under its old name: no byte is lost.
  int placeholder = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (placeholder < 0) return LastError();
  close(placeholder);
  if (rename(from, to) != 0) {
    int code = LastError();
    unlink(to);
    return code;
  }
  return kSuccess;
}
