#ifndef MARKCONV_PLATFORM_WIN32_WIN32_FILE_SYSTEM_H_
#define MARKCONV_PLATFORM_WIN32_WIN32_FILE_SYSTEM_H_

#include "platform/file_system.h"

// The file services of Windows, through the wide calls, so that every name
// Windows can hold is taken: names are WTF-8, converted to UTF-16 at the
// call (WideName), in the \\?\ form once they are long. Handles are
// HANDLEs. Only files on a disk are opened: a directory, a device or a pipe
// is refused with 5. A file's identity is its volume's serial number and its
// index on that volume.
class Win32FileSystem : public FileSystem {
 public:
  // Read access only, shared for reading.
  int OpenForReading(const PathName& name, FileHandle* file) override;
  // A file with the read-only attribute is refused with 5.
  int OpenForWriting(const PathName& name, FileHandle* file) override;
  int Empty(FileHandle file) override;
  int Read(FileHandle file, char* buffer, size_t size, size_t* got) override;
  // Writes all size bytes unless the disk fails: on a full disk *written
  // falls short and the result is 101.
  int Write(FileHandle file, const char* data, size_t size,
            size_t* written) override;
  int Close(FileHandle file) override;
  // A rename never replaces an existing file (5) and never copies across
  // drives (17).
  int Rename(const PathName& from, const PathName& to) override;
  int Identify(FileHandle file, FileIdentity* identity) override;
  int IdentifyName(const PathName& name, FileIdentity* identity) override;
};

#endif  // MARKCONV_PLATFORM_WIN32_WIN32_FILE_SYSTEM_H_
