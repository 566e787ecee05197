#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos_codes.h"
#include "platform/posix/errno_codes.h"

namespace {

// A name as the C string the system calls take.
class CName {
 public:
  explicit CName(const PathName& name) {
    std::memcpy(text_, name.data(), static_cast<size_t>(name.length()));
    text_[name.length()] = '\0';
  }
  const char* get() const { return text_; }

 private:
  char text_[PathName::kMax + 1];
};

int LastError() { return DosCodeFromErrno(errno); }

// Handles of this file system are file descriptors.
int Descriptor(FileHandle file) { return static_cast<int>(file); }

bool HasNoWritePermission(const struct stat& status) {
  return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Opens an existing file for writing and empties it. Root may write to any
// file, so the missing write permission is checked here: it is the read-only
// mark of the file.
int OpenExistingForWriting(const char* name, FileHandle* file) {
  int fd = open(name, O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return LastError();
  struct stat status;
  int code = kSuccess;
  bool failed = fstat(fd, &status) != 0;
  if (!failed && HasNoWritePermission(status)) {
    code = kAccessDenied;
  } else if (failed || (S_ISREG(status.st_mode) && ftruncate(fd, 0) != 0)) {
    code = LastError();
  }
  if (code != kSuccess) {
    close(fd);
    return code;
  }
  *file = fd;
  return kSuccess;
}

// Runs a read or write, again when a signal interrupts it, and reports how
// many bytes it moved.
template <typename Call>
int Transfer(Call call, size_t* moved) {
  ssize_t n;
  do {
    n = call();
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    *moved = 0;
    return LastError();
  }
  *moved = static_cast<size_t>(n);
  return kSuccess;
}

}  // namespace

int PosixFileSystem::OpenForReading(const PathName& name, FileHandle* file) {
  int fd = open(CName(name).get(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return LastError();
  struct stat status;
  int code = kSuccess;
  if (fstat(fd, &status) != 0) {
    code = LastError();
  } else if (S_ISDIR(status.st_mode)) {
    code = kAccessDenied;
  }
  if (code != kSuccess) {
    close(fd);
    return code;
  }
  *file = fd;
  return kSuccess;
}

int PosixFileSystem::Create(const PathName& name, FileHandle* file) {
  CName path(name);
  // A new file is made exclusively, so that its own permissions (from the
  // umask) are never mistaken for a read-only mark. Should the file vanish
  // between the two opens, creating it is tried once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = open(path.get(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *file = fd;
      return kSuccess;
    }
    if (errno != EEXIST) return LastError();
    int code = OpenExistingForWriting(path.get(), file);
    if (code != kFileNotFound) return code;
  }
  return kFileNotFound;
}

int PosixFileSystem::Read(FileHandle file, char* buffer, size_t size,
                          size_t* got) {
  return Transfer([&] { return read(Descriptor(file), buffer, size); }, got);
}

int PosixFileSystem::Write(FileHandle file, const char* data, size_t size,
                           size_t* written) {
  return Transfer([&] { return write(Descriptor(file), data, size); }, written);
}

int PosixFileSystem::Close(FileHandle file) {
  // The descriptor is released even when close reports an error; EINTR
  // leaves nothing to retry on Linux.
  if (close(Descriptor(file)) != 0 && errno != EINTR) return LastError();
  return kSuccess;
}

int PosixFileSystem::Rename(const PathName& from, const PathName& to) {
  CName old_name(from), new_name(to);
  if (renameat2(AT_FDCWD, old_name.get(), AT_FDCWD, new_name.get(),
                RENAME_NOREPLACE) == 0) {
    return kSuccess;
  }
  // EINVAL or ENOSYS: this file system or kernel cannot refuse to replace.
  if (errno != EINVAL && errno != ENOSYS) return LastError();
  return RenameByLink(old_name.get(), new_name.get());
}

bool PosixFileSystem::IsSameFile(const PathName& a, const PathName& b) {
  // b is mostly a file that does not exist yet: then one look suffices.
  struct stat first, second;
  if (stat(CName(b).get(), &second) != 0) return false;
  if (stat(CName(a).get(), &first) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

int RenameByLink(const char* from, const char* to) {
  if (link(from, to) != 0) return LastError();
  // Should the old name stay, the file is under both names: nothing is lost.
  if (unlink(from) != 0) return LastError();
  return kSuccess;
}
