#ifndef MARKCONV_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_
#define MARKCONV_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_

#include <sys/stat.h>

#include "platform/file_system.h"
#include "platform/posix/access_list.h"

// The file services on a POSIX system; handles are file descriptors.
class PosixFileSystem : public FileSystem {
 public:
  // From now on never opens for reading the file that path leads to, where
  // it leads to one (the program's own file): that file is refused with 5,
  // and so passed over by the conversion.
  void PassOver(const char* path);

  // Folders are descriptors opened to work in (O_PATH on Linux).
  [[nodiscard]] int OpenFolder(const PathName& name, FolderHandle* folder,
                               int* last_part) override;
  void CloseFolder(FolderHandle folder) override;
  [[nodiscard]] int OpenForReading(const NameInFolder& name,
                                   FileHandle* file) override;
  [[nodiscard]] int CreateNew(const NameInFolder& name,
                              const NewFileModel& model,
                              FileHandle* file) override;
  [[nodiscard]] int CopyPermissions(const NameInFolder& from,
                                    const NewFileModel& model,
                                    FileHandle file) override;
  [[nodiscard]] int Read(FileHandle file, char* buffer, size_t size,
                         size_t* got) override;
  [[nodiscard]] int Write(FileHandle file, const char* data, size_t size,
                          size_t* written) override;
  [[nodiscard]] int WriteJoined(FileHandle file, const char* first,
                                size_t first_size, const char* second,
                                size_t second_size, size_t* written) override;
  void ReserveRoom(FileHandle file, FileHandle source) override;
  [[nodiscard]] int Close(FileHandle file) override;
  [[nodiscard]] int Rename(const NameInFolder& from,
                           const NameInFolder& to) override;
  [[nodiscard]] int RenameReplacing(const NameInFolder& from,
                                    const NameInFolder& to) override;
  [[nodiscard]] int Remove(const NameInFolder& name) override;
  [[nodiscard]] int Identify(FileHandle file, FileIdentity* identity) override;
  [[nodiscard]] int IdentifyName(const NameInFolder& name,
                                 FileIdentity* identity) override;

 private:
  // Whose a file is and what its bits grant.
  struct Owned {
    mode_t mode = 0;  // the permission bits
    uid_t owner = 0;
    gid_t group = 0;
  };
  static Owned OwnedBy(const struct stat& status);

  // What is known of a file opened for reading since it was opened, which
  // saves system calls: the identity and owner of an open file never change,
  // and a read that falls short of what was asked has met the end of a
  // regular file. Where that end is the size the file had when opened, the
  // read after it would only say so again. Kept for the descriptors below
  // kKnown; handles are closed only by Close.
  struct Known {
    bool identified = false;
    FileIdentity identity;
    uint64_t size = 0;            // when opened
    Owned owned;                  // where identified
    uint64_t unread_to_size = 0;  // bytes between the last read and the size
    bool at_end = false;
    bool reserved = false;  // room reserved on the disk, until the close
    bool final = false;     // a new file made with its final bits
  };
  static constexpr int kKnown = 64;
  Known* Find(int fd);
  void Remember(int fd, const Known& known);
  Known known_[kKnown];

  // What the process is, asked once: whether it runs as root, and its umask.
  struct Process {
    bool known = false;
    uid_t user = 0;  // the effective user
    bool root = false;
    mode_t umask = 0;
  };
  const Process& process();
  // Whose source, an open file, is and what it grants: its bits, and its
  // ACL into source_acl_.
  int LookAtSource(FileHandle source, Owned* owned);
  // The bits a new file made with model is asked for at its creation.
  mode_t CreationMode(const NewFileModel& model);
  // Gives fd, a new file owner-only, its owner, group, attributes, ACL,
  // marks and bits in that order: those of the earlier output open as
  // earlier_fd (whose look found earlier), or -1 where none counts, bounded
  // by what source grants.
  int GivePermissions(int fd, const Owned& source, int earlier_fd,
                      const FileAccess& earlier);
  // Copies the extended attributes of the open file from onto fd, all but
  // the ACL, which goes into earlier_acl_, and those never handed on.
  int CopyExtendedAttributes(int from, int fd);

  Process process_;
  // The file never opened for reading, where there is one.
  bool passes_over_ = false;
  FileIdentity passed_over_;
  // Room for a list of extended attributes' names and for one value, each as
  // large as Linux allows; for the ACLs of the source and of an earlier
  // output, and for the one the new file takes.
  static constexpr size_t kAttributeRoom = 65536;
  char attribute_names_[kAttributeRoom];
  char attribute_value_[kAttributeRoom];
  char source_acl_[kAttributeRoom];
  size_t source_acl_size_ = 0;
  FileHandle acl_of_ = kNoFile;  // the open file whose ACL source_acl_ is
  char earlier_acl_[kAttributeRoom];
  size_t earlier_acl_size_ = 0;
  char bounded_acl_[kBoundedListRoom];
};

#endif  // MARKCONV_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_
