#ifndef MARKCONV_PLATFORM_WIN32_WIN32_FILE_SYSTEM_H_
#define MARKCONV_PLATFORM_WIN32_WIN32_FILE_SYSTEM_H_

#include <cstdint>

#include "platform/file_system.h"

// Who a file is: its volume's serial number and its index on that volume.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool regular = false;  // a file on a disk, not a directory or a device
};

// Whether two identities are one file: the same volume and index.
bool SameFile(const FileIdentity& a, const FileIdentity& b);

// The file services of Windows, through the ANSI calls, so that names are
// bytes of the code page as they are on Linux; handles are HANDLEs.
class Win32FileSystem : public FileSystem {
 public:
  // Read access only, shared for reading; only a file on a disk is opened:
  // a directory, a device or a pipe is refused with 5.
  int OpenForReading(const ShortString& name, FileHandle* file) override;
  int Create(const ShortString& name, FileHandle* file) override;
  int Read(FileHandle file, char* buffer, size_t size, size_t* got) override;
  // Writes all size bytes unless the disk fails: on a full disk *written
  // falls short and the result is 101.
  int Write(FileHandle file, const char* data, size_t size,
            size_t* written) override;
  int Close(FileHandle file) override;
  // A rename never replaces an existing file (5) and never copies across
  // drives (17).
  int Rename(const ShortString& from, const ShortString& to) override;
  bool IsSameFile(const ShortString& a, const ShortString& b) override;

  // Opens a file for writing, or creates it, without emptying it. Anything
  // but a file on a disk is refused with 5, and so is a file with the
  // read-only attribute.
  int OpenForWriting(const ShortString& name, FileHandle* file);
  // Truncates an open file to no bytes.
  int Empty(FileHandle file);
  int Identify(FileHandle file, FileIdentity* identity);
  // The identity of what the name leads to, following links; 2 or 3 when
  // nothing is there.
  int IdentifyName(const ShortString& name, FileIdentity* identity);
};

#endif  // MARKCONV_PLATFORM_WIN32_WIN32_FILE_SYSTEM_H_
