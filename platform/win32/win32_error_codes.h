#ifndef MARKCONV_PLATFORM_WIN32_WIN32_ERROR_CODES_H_
#define MARKCONV_PLATFORM_WIN32_WIN32_ERROR_CODES_H_

#include <cstdint>

// The DOS number for a Win32 error (GetLastError()). Win32 kept DOS's own
// numbers for the classic failures:
//   0 to 18 pass as they are (2 file not found, 3 path not found, 4 too many
//     open files, 5 access denied, 6 invalid handle, 8 not enough memory,
//     15 invalid drive, 17 not the same device, ...), except 14 (out of
//     memory), which is 8;
//   the disk faults 19 to 31 are 150 plus the fault number: 19
//     (write-protected) 150, 21 (not ready) 152, ..., 31 (general failure)
//     162;
//   80 and 183 (the name exists) 5;
//   39 and 112 (the disk is full, also over quota) and 223 (the file is too
//     large for the file system) 101;
//   206 (a name too long) and 1921 (a loop of links) 3;
//   anything else 162 (general failure).
[[nodiscard]] int DosCodeFromWin32Error(uint32_t error);

#endif  // MARKCONV_PLATFORM_WIN32_WIN32_ERROR_CODES_H_
