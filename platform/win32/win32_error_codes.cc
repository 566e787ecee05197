/*
 * Sorts an error by range first, then by single values, with general failure for the rest.
 */
#include "platform/win32/win32_error_codes.h"

#include <windows.h>

#include "platform/dos_codes.h"

int DosCodeFromWin32Error(uint32_t error) {
  // Must come before the range below, which would pass 14 unchanged.
  if (error == ERROR_OUTOFMEMORY) return kNotEnoughMemory;
  if (error <= ERROR_NO_MORE_FILES) return static_cast<int>(error);
  if (error >= ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE) {
    // For 21 this gives 150 + (21 - 19) = 152.
    return kWriteProtected + static_cast<int>(error - ERROR_WRITE_PROTECT);
  }
  switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return kAccessDenied;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return kDiskWriteError;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_CANT_RESOLVE_FILENAME:
      return kPathNotFound;
    default:
      return kGeneralFailure;
  }
}
