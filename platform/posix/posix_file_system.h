#ifndef MARKCONV_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_
#define MARKCONV_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_

#include <sys/stat.h>

#include "platform/file_system.h"

// The file services on a POSIX system; handles are file descriptors.
class PosixFileSystem : public FileSystem {
 public:
  // From now on never opens for reading the file that path leads to, where
  // it leads to one (the program's own file): that file is refused with 5,
  // and so passed over by the conversion.
  void PassOver(const char* path);

  [[nodiscard]] int OpenForReading(const PathName& name,
                                   FileHandle* file) override;
  [[nodiscard]] int CreateNew(const PathName& name, const NewFileModel& model,
                              FileHandle* file) override;
  [[nodiscard]] int CopyPermissions(const PathName& from,
                                    const NewFileModel& model,
                                    FileHandle file) override;
  [[nodiscard]] int Read(FileHandle file, char* buffer, size_t size,
                         size_t* got) override;
  [[nodiscard]] int Write(FileHandle file, const char* data, size_t size,
                          size_t* written) override;
  void ReserveRoom(FileHandle file, FileHandle source) override;
  [[nodiscard]] int Close(FileHandle file) override;
  [[nodiscard]] int Rename(const PathName& from, const PathName& to) override;
  [[nodiscard]] int RenameReplacing(const PathName& from,
                                    const PathName& to) override;
  [[nodiscard]] int Remove(const PathName& name) override;
  [[nodiscard]] int Identify(FileHandle file, FileIdentity* identity) override;
  [[nodiscard]] int IdentifyName(const PathName& name,
                                 FileIdentity* identity) override;

 private:
  // What is known of a file opened for reading since it was opened, which
  // saves system calls: the identity of an open file never changes, and a
  // read that falls short of what was asked has met the end of a regular
  // file. Where that end is the size the file had when opened, the read
  // after it would only say so again. Kept for the descriptors below kKnown;
  // handles are closed only by Close.
  struct Known {
    bool identified = false;
    FileIdentity identity;
    uint64_t size = 0;            // when opened
    uint32_t mode = 0;            // the permission bits, where identified
    uint64_t unread_to_size = 0;  // bytes between the last read and the size
    bool at_end = false;
    bool reserved = false;  // room reserved on the disk, until the close
  };
  static constexpr int kKnown = 64;
  Known* Find(int fd);
  void Remember(int fd, const Known& known);
  Known known_[kKnown];

  // What the process is, asked once and only where a file replaces another:
  // whether it runs as root, and its umask.
  struct Process {
    bool known = false;
    bool root = false;
    mode_t umask = 0;
  };
  const Process& process();
  // The permission bits of source, an open file; owner-only where unknown.
  mode_t SourceMode(FileHandle source);
  // The bits a new file made with model is asked for at its creation.
  mode_t CreationMode(const NewFileModel& model);
  // Copies the extended attributes of the file called from onto fd, an ACL
  // limited to the reads that source_mode grants; whether an ACL was set,
  // which sets the permission bits along.
  bool CopyExtendedAttributes(const char* from, int fd, mode_t source_mode);

  Process process_;
  // The file never opened for reading, where there is one.
  bool passes_over_ = false;
  FileIdentity passed_over_;
  // Room for a list of extended attributes' names and for one value, each as
  // large as Linux allows.
  static constexpr size_t kAttributeRoom = 65536;
  char attribute_names_[kAttributeRoom];
  char attribute_value_[kAttributeRoom];
};

#endif  // MARKCONV_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_
