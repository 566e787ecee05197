#ifndef MARKCONV_PLATFORM_DOS_CODES_H_
#define MARKCONV_PLATFORM_DOS_CODES_H_

// Results of the file services are DOS error numbers; 0 is success. Disk
// faults are 150 plus the fault number.
inline constexpr int kSuccess = 0;
inline constexpr int kInvalidFunction = 1;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
// Also a rename whose new name exists, and a file without write permission.
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kNotEnoughMemory = 8;
inline constexpr int kNotSameDevice = 17;
// A new file's name is taken already: DOS's "create new file" fails so.
inline constexpr int kFileExists = 80;
// The disk took no more bytes: full, over quota or over the file-size limit.
inline constexpr int kDiskWriteError = 101;
inline constexpr int kWriteProtected = 150;
inline constexpr int kGeneralFailure = 162;

#endif  // MARKCONV_PLATFORM_DOS_CODES_H_
