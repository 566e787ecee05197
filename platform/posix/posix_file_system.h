#ifndef MARKCONV_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_
#define MARKCONV_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_

#include "platform/file_system.h"

// The file services on a POSIX system; handles are file descriptors.
class PosixFileSystem : public FileSystem {
 public:
  int OpenForReading(const PathName& name, FileHandle* file) override;
  int Create(const PathName& name, FileHandle* file) override;
  int Read(FileHandle file, char* buffer, size_t size, size_t* got) override;
  int Write(FileHandle file, const char* data, size_t size,
            size_t* written) override;
  int Close(FileHandle file) override;
  int Rename(const PathName& from, const PathName& to) override;
  bool IsSameFile(const PathName& a, const PathName& b) override;
};

// A rename that never replaces, for file systems without RENAME_NOREPLACE:
// the new name is linked first, which fails when it exists, and only then
// is the old name removed.
int RenameByLink(const char* from, const char* to);

#endif  // MARKCONV_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_
