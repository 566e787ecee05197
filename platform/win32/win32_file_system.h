#ifndef MARKCONV_PLATFORM_WIN32_WIN32_FILE_SYSTEM_H_
#define MARKCONV_PLATFORM_WIN32_WIN32_FILE_SYSTEM_H_

#include "names/path_name.h"
#include "platform/file_system.h"

// The file services of Windows, through the wide calls, so that every name
// Windows can hold is taken: names are WTF-8, converted to UTF-16 at the
// call (WideName), in the \\?\ form once they are long. Handles are
// HANDLEs. Only files on a disk are opened: a directory, a device or a pipe
// is refused with 5. A file's identity is its volume's serial number and its
// index on that volume.
//
// The new file CreateNew makes stays open until it is put in place or
// removed, shared with no reader or writer: an indexer, a virus scanner or a
// backup agent that opens every new file can never hold it, so neither its
// move onto the output name nor its removal is refused. Closing its handle
// leaves it open; RenameReplacing and Remove of its name act through that
// handle and close it.
//
// A folder OpenFolder gives is held open without delete sharing, so that it
// can be neither renamed nor replaced while a file in it is converted; the
// names in it are its path and their last part, which Windows resolves to
// that same folder meanwhile. One folder is held at a time.
class Win32FileSystem : public FileSystem {
 public:
  Win32FileSystem() = default;
  // Never opens for reading the file at passed_over, where there is one
  // (the program's own file): that file is refused with 5, and so passed
  // over by the conversion.
  explicit Win32FileSystem(const wchar_t* passed_over);
  // Closes a new file still held.
  ~Win32FileSystem() override;
  Win32FileSystem(const Win32FileSystem&) = delete;
  Win32FileSystem& operator=(const Win32FileSystem&) = delete;

  [[nodiscard]] int OpenFolder(const PathName& name, FolderHandle* folder,
                               int* last_part) override;
  void CloseFolder(FolderHandle folder) override;
  // Read access only, shared for reading and for renaming or deleting.
  [[nodiscard]] int OpenForReading(const NameInFolder& name,
                                   FileHandle* file) override;
  // CREATE_NEW, shared for deleting only. A new file held before and not put
  // in place or removed is let go (closed, left where it is).
  [[nodiscard]] int CreateNew(const NameInFolder& name,
                              const NewFileModel& model,
                              FileHandle* file) override;
  // A file with the read-only attribute, or a directory, is refused with 5.
  // What an earlier output carried goes onto the new file, as ReplaceFileW
  // would keep it, where its owner is the owner of the file read (an
  // earlier output of anyone else gives nothing, and the new file keeps the
  // rights its folder gives): its discretionary access control list (inherited
  // from the folder or its own) and its hidden, system and not-indexed
  // attributes. The new file keeps the archive attribute, as its text is new.
  // Where the file system keeps no access control lists (FAT), there is none to
  // copy; an earlier output whose list may not be read is refused (5), as the
  // new one would lose it.
  [[nodiscard]] int CopyPermissions(const NameInFolder& from,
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
  [[nodiscard]] int Rename(const NameInFolder& from,
                           const NameInFolder& to) override;
  // The new file held is renamed through its handle, replacing what is
  // there, with POSIX semantics where Windows offers them (FileRenameInfoEx
  // with FILE_RENAME_FLAG_POSIX_SEMANTICS), else with FileRenameInfo; any
  // other with MOVEFILE_REPLACE_EXISTING. A file that another program holds
  // sharing deletion is replaced only with POSIX semantics; one held without
  // delete sharing is never replaced.
  [[nodiscard]] int RenameReplacing(const NameInFolder& from,
                                    const NameInFolder& to) override;
  // The new file held is marked for deletion through its handle
  // (FileDispositionInfo) and closed; any other is deleted by name.
  [[nodiscard]] int Remove(const NameInFolder& name) override;
  [[nodiscard]] int Identify(FileHandle file, FileIdentity* identity) override;
  // A name that reaches a file only as its short 8.3 name (DATA~1.LIS for
  // DATA.LISTING) identifies no regular file: it is no name of the file's
  // own, and a file put in place under it would replace the file it is an
  // alias of.
  [[nodiscard]] int IdentifyName(const NameInFolder& name,
                                 FileIdentity* identity) override;

 private:
  // Closes the new file held, if any, leaving it where it is.
  void LetGoOfNewFile();
  // Closes the folder held, if any.
  void LetGoOfFolder();
  // The whole path of a name in a folder: the folder's path, then the last
  // part; false where that is too long for a PathName.
  bool Whole(const NameInFolder& name, PathName* whole) const;

  // The new file CreateNew made last and its name, until it is put in place,
  // removed or let go; nullptr when there is none.
  void* new_file_ = nullptr;
  PathName new_name_;  // whole
  // The folder OpenFolder holds and its path up to the last part of a name
  // (with its separator); nullptr when none is held.
  void* folder_ = nullptr;
  PathName folder_path_;
  // The file never opened for reading, where there is one.
  bool passes_over_ = false;
  FileIdentity passed_over_;
};

#endif  // MARKCONV_PLATFORM_WIN32_WIN32_FILE_SYSTEM_H_
