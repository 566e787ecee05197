#include "platform/posix/rename_fallbacks.h"

#include <sys/stat.h>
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
  // Should the old name stay, the file is under both names: nothing is lost.
  if (unlink(from) != 0) return LastError();
  return kSuccess;
}

int RenameUnlessTaken(const char* from, const char* to) {
  // The last resort, for file systems that can neither rename without
  // replacing nor link (exFAT and FAT through FUSE, many network shares): a
  // file that someone else creates under the new name between this look and
  // the rename is replaced by it. renameat2 with RENAME_NOREPLACE and
  // RenameByLink leave no such gap.
  struct stat status;
  if (lstat(to, &status) == 0) return kAccessDenied;
  if (errno != ENOENT) return LastError();
  if (rename(from, to) != 0) return LastError();
  return kSuccess;
}
