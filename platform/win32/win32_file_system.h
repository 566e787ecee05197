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
  // Read access only, shared for reading and for renaming or deleting.
  [[nodiscard]] int OpenForReading(const PathName& name,
                                   FileHandle* file) override;
  // CREATE_NEW, shared for reading, and for deleting by the interrupt
  // handler.
  [[nodiscard]] int CreateNew(const PathName& name, const NewFileModel& model,
                              FileHandle* file) override;
  // A file with the read-only attribute, or a directory, is refused with 5.
  [[nodiscard]] int CopyPermissions(const PathName& from,
                                    const NewFileModel& model,
                                    FileHandle file) override;
  [[nodiscard]] int Read(FileHandle file, char* buffer, size_t size,
                         size_t* got) override;
  // Writes all size bytes unless the disk fails: on a full disk *written
  // falls short and the result is 101.
  [[nodiscard]] int Write(FileHandle file, const char* data, size_t size,
                          size_t* written) override;
  [[nodiscard]] int Close(FileHandle file) override;
  // A rename never replaces an existing file (5) and never copies across
  // drives (17): MoveFileEx without MOVEFILE_REPLACE_EXISTING or
  // MOVEFILE_COPY_ALLOWED. Windows refuses in one step; Wine looks whether
  // the name is free and then renames, inside its server, which is not
  // atomic against other processes of the Linux underneath.
  [[nodiscard]] int Rename(const PathName& from, const PathName& to) override;
  // MoveFileEx with MOVEFILE_REPLACE_EXISTING.
  [[nodiscard]] int RenameReplacing(const PathName& from,
                                    const PathName& to) override;
  [[nodiscard]] int Remove(const PathName& name) override;
  [[nodiscard]] int Identify(FileHandle file, FileIdentity* identity) override;
  [[nodiscard]] int IdentifyName(const PathName& name,
                                 FileIdentity* identity) override;
};

#endif  // MARKCONV_PLATFORM_WIN32_WIN32_FILE_SYSTEM_H_
