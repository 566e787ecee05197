#ifndef MARKCONV_PLATFORM_FILE_SYSTEM_H_
#define MARKCONV_PLATFORM_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>

#include "shortstring/path_name.h"

// Wide enough for any platform's handle: a POSIX descriptor or a Windows
// HANDLE.
using FileHandle = intptr_t;
inline constexpr FileHandle kNoFile = -1;

// What identifies a file, whatever name leads to it.
struct FileIdentity {
  uint64_t volume = 0;  // the device or volume serial number
  uint64_t index = 0;   // the inode or file index
  // A regular file: not a directory, FIFO, device or socket.
  bool regular = false;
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
// or a device never blocks.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing regular file with read access only. Anything else (a
  // directory, a FIFO, a device, a socket) is refused with 5.
  virtual int OpenForReading(const PathName& name, FileHandle* file) = 0;

  // Opens a regular file for writing, creating it when missing; an existing
  // file keeps its bytes (see Empty). Anything but a regular file is refused
  // with 5, and so is a file without any write permission: the read-only mark.
  virtual int OpenForWriting(const PathName& name, FileHandle* file) = 0;

  // Cuts a file opened for writing to 0 bytes.
  virtual int Empty(FileHandle file) = 0;

  // Reads up to size bytes; *got is 0 only at the end of the file.
  virtual int Read(FileHandle file, char* buffer, size_t size, size_t* got) = 0;

  // Writes up to size bytes; *written can fall short when the disk fills.
  virtual int Write(FileHandle file, const char* data, size_t size,
                    size_t* written) = 0;

  // Closes the file; the handle is gone whatever the result.
  virtual int Close(FileHandle file) = 0;

  // Renames a file. A rename never replaces an existing file: when a file of
  // the new name exists, it fails with 5.
  virtual int Rename(const PathName& from, const PathName& to) = 0;

  // The identity of an open file.
  virtual int Identify(FileHandle file, FileIdentity* identity) = 0;

  // The identity of the file a name leads to, following symbolic links; 2 or
  // 3 when nothing is there (a link whose target is missing included).
  virtual int IdentifyName(const PathName& name, FileIdentity* identity) = 0;
};

#endif  // MARKCONV_PLATFORM_FILE_SYSTEM_H_
