#ifndef MARKCONV_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_
#define MARKCONV_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_

#include <sys/stat.h>

#include "platform/file_system.h"

// The file services on a POSIX system; handles are file descriptors.
class PosixFileSystem : public FileSystem {
 public:
  int OpenForReading(const PathName& name, FileHandle* file) override;
  int OpenForWriting(const PathName& name, FileHandle* file) override;
  int Empty(FileHandle file) override;
  int Read(FileHandle file, char* buffer, size_t size, size_t* got) override;
  int Write(FileHandle file, const char* data, size_t size,
            size_t* written) override;
  int Close(FileHandle file) override;
  int Rename(const PathName& from, const PathName& to) override;
  int Identify(FileHandle file, FileIdentity* identity) override;
  int IdentifyName(const PathName& name, FileIdentity* identity) override;

 private:
  // What is known of an open file since it was opened, which saves a system
  // call per question: the identity of an open file never changes, and a file
  // made here exclusively is empty until written to. Kept for the descriptors
  // below kKnown; handles are closed only by Close.
  struct Known {
    bool identified = false;
    bool empty = false;
    FileIdentity identity;
  };
  static constexpr int kKnown = 64;

  // Of a file opened with this status; of a file just made.
  static Known Opened(const struct stat& status);
  static Known Made();
  Known* Find(int fd);
  void Remember(int fd, const Known& known);

  Known known_[kKnown];
};

#endif  // MARKCONV_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_
