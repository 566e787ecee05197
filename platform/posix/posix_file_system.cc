#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/c_name.h"
#include "platform/dos_codes.h"
#include "platform/posix/errno_codes.h"
#include "platform/posix/rename_fallbacks.h"

namespace {

int LastError() { return DosCodeFromErrno(errno); }

// Handles of this file system are file descriptors.
int Descriptor(FileHandle file) { return static_cast<int>(file); }

bool HasNoWritePermission(const struct stat& status) {
  return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// What a failed open means. A FIFO opened for writing with no reader, a
// socket and a device without its driver give ENXIO or ENODEV: none of them
// is a regular file.
int OpenError() {
  return errno == ENXIO || errno == ENODEV ? kAccessDenied : LastError();
}

// Opens name with the flags and keeps the descriptor only for a regular file,
// and for writing only one with some write permission: root may write to any
// file, so the missing permission is checked here, as the read-only mark of
// the file. O_NONBLOCK makes opening a FIFO or a device return at once instead
// of waiting for the other end; on a regular file it changes nothing.
int OpenRegular(const char* name, int flags, int* fd, struct stat* status) {
  *status = {};
  *fd = open(name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (*fd < 0) return OpenError();
  int code = kSuccess;
  if (fstat(*fd, status) != 0) {
    code = LastError();
  } else if (!S_ISREG(status->st_mode) || ((flags & O_ACCMODE) != O_RDONLY &&
                                           HasNoWritePermission(*status))) {
    code = kAccessDenied;
  }
  if (code != kSuccess) close(*fd);
  return code;
}

FileIdentity IdentityOf(const struct stat& status) {
  FileIdentity identity;
  identity.volume = static_cast<uint64_t>(status.st_dev);
  identity.index = static_cast<uint64_t>(status.st_ino);
  identity.regular = S_ISREG(status.st_mode);
  return identity;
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
  int fd;
  struct stat status;
  int code = OpenRegular(CName(name).get(), O_RDONLY, &fd, &status);
  if (code != kSuccess) return code;
  Remember(fd, Opened(status));
  *file = fd;
  return kSuccess;
}

int PosixFileSystem::OpenForWriting(const PathName& name, FileHandle* file) {
  CName path(name);
  // A new file is made exclusively, so that its own permissions (from the
  // umask) are never mistaken for a read-only mark. Should the file vanish
  // between the two opens, creating it is tried once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = open(path.get(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      Remember(fd, Made());
      *file = fd;
      return kSuccess;
    }
    if (errno != EEXIST) return LastError();
    struct stat status;
    int code = OpenRegular(path.get(), O_WRONLY, &fd, &status);
    if (code == kSuccess) {
      Remember(fd, Opened(status));
      *file = fd;
    }
    if (code != kFileNotFound) return code;
  }
  return kFileNotFound;
}

int PosixFileSystem::Empty(FileHandle file) {
  Known* known = Find(Descriptor(file));
  if (known != nullptr && known->empty) return kSuccess;
  if (ftruncate(Descriptor(file), 0) != 0) return LastError();
  if (known != nullptr) known->empty = true;
  return kSuccess;
}

int PosixFileSystem::Read(FileHandle file, char* buffer, size_t size,
                          size_t* got) {
  return Transfer([&] { return read(Descriptor(file), buffer, size); }, got);
}

int PosixFileSystem::Write(FileHandle file, const char* data, size_t size,
                           size_t* written) {
  if (Known* known = Find(Descriptor(file))) known->empty = false;
  return Transfer([&] { return write(Descriptor(file), data, size); }, written);
}

int PosixFileSystem::Close(FileHandle file) {
  Remember(Descriptor(file), Known());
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
  int code = RenameByLink(old_name.get(), new_name.get());
  if (code != kInvalidFunction) return code;
  return RenameUnlessTaken(old_name.get(), new_name.get());
}

int PosixFileSystem::Identify(FileHandle file, FileIdentity* identity) {
  Known* known = Find(Descriptor(file));
  if (known != nullptr && known->identified) {
    *identity = known->identity;
    return kSuccess;
  }
  struct stat status;
  if (fstat(Descriptor(file), &status) != 0) return LastError();
  *identity = IdentityOf(status);
  if (known != nullptr) {
    known->identified = true;
    known->identity = *identity;
  }
  return kSuccess;
}

PosixFileSystem::Known PosixFileSystem::Opened(const struct stat& status) {
  Known known;
  known.identified = true;
  known.identity = IdentityOf(status);
  return known;
}

PosixFileSystem::Known PosixFileSystem::Made() {
  Known known;
  known.empty = true;
  return known;
}

PosixFileSystem::Known* PosixFileSystem::Find(int fd) {
  return fd >= 0 && fd < kKnown ? &known_[fd] : nullptr;
}

void PosixFileSystem::Remember(int fd, const Known& known) {
  if (Known* slot = Find(fd)) *slot = known;
}

int PosixFileSystem::IdentifyName(const PathName& name,
                                  FileIdentity* identity) {
  struct stat status;
  if (stat(CName(name).get(), &status) != 0) return LastError();
  *identity = IdentityOf(status);
  return kSuccess;
}
