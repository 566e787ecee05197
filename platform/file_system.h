#ifndef MARKCONV_PLATFORM_FILE_SYSTEM_H_
#define MARKCONV_PLATFORM_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>

#include "shortstring/short_string.h"

// Wide enough for any platform's handle: a POSIX descriptor or a Windows
// HANDLE.
using FileHandle = intptr_t;
inline constexpr FileHandle kNoFile = -1;

// The file services the converter uses. Every operation returns a DOS error
// number (platform/dos_codes.h), 0 for success, and throws nothing. Names are
// handed over whole, however long, so that a derived name is never cut short
// onto another file.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file with read access only; a directory is refused.
  virtual int OpenForReading(const PathName& name, FileHandle* file) = 0;

  // Creates a file for writing, emptying an existing one. A file without any
  // write permission is refused with 5, as a read-only file is.
  virtual int Create(const PathName& name, FileHandle* file) = 0;

  // Reads up to size bytes; *got is 0 only at the end of the file.
  virtual int Read(FileHandle file, char* buffer, size_t size, size_t* got) = 0;

  // Writes up to size bytes; *written can fall short when the disk fills.
  virtual int Write(FileHandle file, const char* data, size_t size,
                    size_t* written) = 0;

  // Closes the file; the handle is gone whatever the result.
  virtual int Close(FileHandle file) = 0;

  // Renames a file. A rename never replaces an existing file: when a file of
  // the new name exists, it fails with 5.
  virtual int Rename(const PathName& from, const PathName& to) = 0;

  // Whether both names exist and are one and the same file.
  virtual bool IsSameFile(const PathName& a, const PathName& b) = 0;
};

#endif  // MARKCONV_PLATFORM_FILE_SYSTEM_H_
