#ifndef MARKCONV_PLATFORM_FILE_SYSTEM_H_
#define MARKCONV_PLATFORM_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>

#include "names/path_name.h"
#include "platform/dos_codes.h"

// Wide enough for any platform's handle: a POSIX descriptor or a Windows
// HANDLE.
using FileHandle = intptr_t;
inline constexpr FileHandle kNoFile = -1;

// A folder held open by OpenFolder, in which the file services work with the
// last part of a name only. kCurrentFolder is the process's current folder,
// which needs no opening.
using FolderHandle = intptr_t;
inline constexpr FolderHandle kCurrentFolder = -2;

// A name as the file services take it: the last part of a path in a folder
// held open, or, in the current folder, a path as it stands. Refers to the
// name given, which must outlive it.
class NameInFolder {
 public:
  // A path from the current folder, as it stands.
  NameInFolder(const PathName& path)  // NOLINT(google-explicit-constructor)
      : name_(&path) {}
  NameInFolder(FolderHandle folder, const PathName& last_part)
      : folder_(folder), name_(&last_part) {}

  FolderHandle folder() const { return folder_; }
  const PathName& name() const { return *name_; }

 private:
  FolderHandle folder_ = kCurrentFolder;
  const PathName* name_;
};

// What a look at a name found of the file there itself, not through a
// symbolic link: for a new file that is to replace it to grant what it grants
// (see CreateNew). The platform fills it and reads it; the converter only
// hands it on.
struct FileAccess {
  // The look was made: the name was found or found missing. Where a look
  // fails, the platform looks again when it is needed.
  bool looked = false;
  // A file itself is under the name, no symbolic link: the fields below hold.
  bool found = false;
  uint32_t mode = 0;   // its kind and permission bits
  uint32_t owner = 0;  // the user and group that own it
  uint32_t group = 0;
  uint64_t attributes = 0;  // the platform's own marks of the file
};

// What a new file is made from: the open file whose text it is to hold, and
// the file it is to replace, where one is there.
struct NewFileModel {
  FileHandle source = kNoFile;
  // Whether a file (or what a failed look cannot tell) stands under the name
  // the new file is to replace; replaced then holds what a look found.
  bool replaces = false;
  FileAccess replaced;
};

// What identifies a file, whatever name leads to it.
struct FileIdentity {
  uint64_t volume = 0;  // the device or volume serial number
  uint64_t index = 0;   // the inode or file index
  // A regular file: not a directory, FIFO, device or socket.
  bool regular = false;
  // What the name itself holds (IdentifyName; empty where the platform keeps
  // no permissions of its own).
  FileAccess access;
};

// Whether two identities are of one and the same file: volume and index
// equal.
inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.index == b.index;
}

// The file services the converter uses. Every operation returns a DOS error
// number (platform/dos_codes.h), 0 for success, and throws nothing. Names are
// handed over whole, however long, so that a derived name is never cut short
// onto another file. No operation waits for another process: opening a FIFO
// or a device never blocks. Nothing is ever written through an existing name:
// what is written goes into a file made new (CreateNew), which a rename then
// puts in place whole (RenameReplacing).
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens the folder that holds the file called name, so that every later
  // call on that file and the files beside it is made in that folder, with
  // the last part of their names only: a folder of the path renamed or
  // replaced meanwhile redirects none of them. *last_part is where that part
  // starts in name. A name without a folder part is in the current folder,
  // which nothing opens. The folder stays open until CloseFolder.
  [[nodiscard]] virtual int OpenFolder(const PathName& name,
                                       FolderHandle* folder,
                                       int* last_part) = 0;

  // Lets go of a folder OpenFolder gave.
  virtual void CloseFolder(FolderHandle folder) = 0;

  // Opens an existing regular file with read access only. Anything else (a
  // directory, a FIFO, a device, a socket) is refused with 5.
  [[nodiscard]] virtual int OpenForReading(const NameInFolder& name,
                                           FileHandle* file) = 0;

  // Makes a new, empty regular file called name and opens it for writing,
  // open to its maker alone (on POSIX owner-only bits, which hold a folder's
  // default ACL back) until CopyPermissions gives it what it is to grant, or
  // made with that at once where it lets in nobody whom the end refuses,
  // whatever group the folder gives.
  // Exclusive: when anything is under name already (a file, a directory, a
  // symbolic link, also one that leads nowhere), nothing there is opened,
  // followed or changed, and the result is 80 (kFileExists). The platform's
  // own file system removes the file when the program is interrupted before
  // the file is renamed or removed (see SetUpProcess).
  [[nodiscard]] virtual int CreateNew(const NameInFolder& name,
                                      const NewFileModel& model,
                                      FileHandle* file) = 0;

  // Gives file, made by CreateNew, the owner and permissions of a LIS of
  // model.source's text, in an order that at no moment lets in anyone the
  // end refuses, where the file system keeps them. Whose text it is decides,
  // as the open model.source tells (never what a name leads to): on POSIX,
  // as root its owner and group, as a user its group where the user may give
  // it (else no group permission); its bits less the umask and its ACL. An
  // earlier file called from (the look at it is model.replaced where one was
  // made) counts only where it has the same owner: its permission bits,
  // extended attributes (its ACL among them) and marks are taken then, as
  // far as the file system takes them, but never a set-ID bit nor an
  // attribute that grants a program powers. In both cases no read is given
  // that model.source does not grant. An earlier file of anyone else gives
  // nothing. A symbolic link at from is not followed and gives nothing, nor
  // does a missing name. A file at from without any write permission, the
  // read-only mark, is refused with 5, and so is anything that is neither a
  // regular file nor a symbolic link; so is a file whose attributes cannot
  // be read whole, as the new file would lose them.
  [[nodiscard]] virtual int CopyPermissions(const NameInFolder& from,
                                            const NewFileModel& model,
                                            FileHandle file) = 0;

  // Reads up to size bytes; *got is 0 only at the end of the file.
  [[nodiscard]] virtual int Read(FileHandle file, char* buffer, size_t size,
                                 size_t* got) = 0;

  // Writes up to size bytes; *written can fall short when the disk fills.
  [[nodiscard]] virtual int Write(FileHandle file, const char* data,
                                  size_t size, size_t* written) = 0;

  // Writes up to first_size bytes at first and then up to second_size at
  // second, as Write() does the bytes of both end to end: as one write where
  // the platform joins them, by default as two. *written counts the bytes of
  // both, and can fall short as Write()'s, with those of first written first.
  [[nodiscard]] virtual int WriteJoined(FileHandle file, const char* first,
                                        size_t first_size, const char* second,
                                        size_t second_size, size_t* written) {
    int code = Write(file, first, first_size, written);
    if (code != kSuccess || *written < first_size || second_size == 0) {
      return code;
    }
    size_t more = 0;
    code = Write(file, second, second_size, &more);
    *written += more;
    return code;
  }

  // Reserves room on the disk for file, made by CreateNew, to take as many
  // bytes as source, open for reading, holds, where that makes the writes
  // faster; what is left of the room is given back when file is closed.
  // Nothing of it shows: the file's length is always what was written. A
  // reservation refused changes nothing, so nothing is reported; by default
  // none is made.
  virtual void ReserveRoom(FileHandle /*file*/, FileHandle /*source*/) {}

  // Closes the file; the handle is gone whatever the result.
  [[nodiscard]] virtual int Close(FileHandle file) = 0;

  // Renames a file, never replacing anything: when anything is under the new
  // name (a file, a directory, a symbolic link, also one that leads nowhere),
  // it fails with 5 and nothing changes. Where the file system can neither
  // rename without replacing nor make hard links, the new name is first made
  // exclusively as an empty file of the rename's own, which the rename then
  // replaces: another run of the program finds the name taken. A crash
  // between the two steps leaves that empty file under the new name and the
  // file under its old name. (Under Wine the refusal is Wine's own look and
  // rename: see Win32FileSystem::Rename.)
  [[nodiscard]] virtual int Rename(const NameInFolder& from,
                                   const NameInFolder& to) = 0;

  // Renames a file onto to in one step, replacing whatever name stands there:
  // a file, or a symbolic link, which is replaced and not followed. A
  // directory is not replaced (5).
  [[nodiscard]] virtual int RenameReplacing(const NameInFolder& from,
                                            const NameInFolder& to) = 0;

  // Removes the name: a symbolic link itself, not what it leads to.
  [[nodiscard]] virtual int Remove(const NameInFolder& name) = 0;

  // The identity of an open file.
  [[nodiscard]] virtual int Identify(FileHandle file,
                                     FileIdentity* identity) = 0;

  // The identity of the file a name leads to, following symbolic links; 2 or
  // 3 when nothing is there (a link whose target is missing included). A
  // name that leads to a regular file only as an alias of its own name (a
  // short 8.3 name on Windows) identifies no regular file.
  // identity->access is what the name itself holds, looked at in the same
  // call where the platform can.
  [[nodiscard]] virtual int IdentifyName(const NameInFolder& name,
                                         FileIdentity* identity) = 0;
};

#endif  // MARKCONV_PLATFORM_FILE_SYSTEM_H_
