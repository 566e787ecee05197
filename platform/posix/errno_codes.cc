/*
 * Turns an errno value into the DOS code that the file services return, several errors to one
 * code, so whoever must tell those apart looks at errno first.
 */
#include "platform/posix/errno_codes.h"

#include <cerrno>

#include "platform/dos_codes.h"

int DosCodeFromErrno(int error) {
  switch (error) {
    case 0:
      return kSuccess;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    // CreateNew tests for EEXIST itself and returns kFileExists, so a taken name does not come out
    // of it as kAccessDenied.
    case EEXIST:
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
      return kAccessDenied;
    case EBADF:
      return kInvalidHandle;
    case ENOMEM:
      return kNotEnoughMemory;
    case EXDEV:
      return kNotSameDevice;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskWriteError;
    case EROFS:
      return kWriteProtected;
    case EINVAL:
      return kInvalidFunction;
    default:
      return kGeneralFailure;
  }
}
