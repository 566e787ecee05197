#ifndef MARKCONV_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_
#define MARKCONV_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_

#include <sys/stat.h>

#include "platform/file_system.h"

// The file services on a POSIX system; handles are file descriptors.
class PosixFileSystem : public FileSystem {
 public:
  [[nodiscard]] int OpenForReading(const PathName& name,
                                   FileHandle* file) override;
  [[nodiscard]] int CreateNew(const PathName& name, FileHandle* file) override;
  [[nodiscard]] int CopyPermissions(const PathName& from,
                                    FileHandle file) override;
  [[nodiscard]] int Read(FileHandle file, char* buffer, size_t size,
                         size_t* got) override;
  [[nodiscard]] int Write(FileHandle file, const char* data, size_t size,
                          size_t* written) override;
  [[nodiscard]] int Close(FileHandle file) override;
  [[nodiscard]] int Rename(const PathName& from, const PathName& to) override;
  [[nodiscard]] int RenameReplacing(const PathName& from,
                                    const PathName& to) override;
  [[nodiscard]] int Remove(const PathName& name) override;
  [[nodiscard]] int Identify(FileHandle file, FileIdentity* identity) override;
  [[nodiscard]] int IdentifyName(const PathName& name,
                                 FileIdentity* identity) override;

 private:
  // The identity of a file opened for reading, known since it was opened,
  // which saves a system call: the identity of an open file never changes.
  // Kept for the descriptors below kKnown; handles are closed only by Close.
  struct Known {
    bool identified = false;
    FileIdentity identity;
  };
  static constexpr int kKnown = 64;
  Known* Find(int fd);
  void Remember(int fd, const Known& known);
  Known known_[kKnown];
};

#endif  // MARKCONV_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_
