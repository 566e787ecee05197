#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/c_name.h"
#include "platform/dos_codes.h"
#include "platform/posix/errno_codes.h"
#include "platform/posix/interrupt.h"
#include "platform/posix/rename_fallbacks.h"
#include "platform/posix/space_reservation.h"

namespace {

int LastError() { return DosCodeFromErrno(errno); }

// Handles of this file system are file descriptors.
int Descriptor(FileHandle file) { return static_cast<int>(file); }

// Root may write to any file, so the read-only mark of a file is that it has
// no write permission at all.
bool HasNoWritePermission(const struct stat& status) {
  return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Whether a failed fchmod or fchown means only that the file system keeps no
// such thing of its own (exFAT and FAT through FUSE, some network shares).
bool KeptByNoOne(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

// What a failed open means. A socket and a device without its driver give
// ENXIO or ENODEV: neither is a regular file.
int OpenError() {
  return errno == ENXIO || errno == ENODEV ? kAccessDenied : LastError();
}

// Opens name for reading and keeps the descriptor only for a regular file.
// O_NONBLOCK makes opening a FIFO or a device return at once instead of
// waiting for the other end; on a regular file it changes nothing.
int OpenRegular(const char* name, int* fd, struct stat* status) {
  *status = {};
  *fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (*fd < 0) return OpenError();
  int code = kSuccess;
  if (fstat(*fd, status) != 0) {
    code = LastError();
  } else if (!S_ISREG(status->st_mode)) {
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
  int code = OpenRegular(CName(name).get(), &fd, &status);
  if (code != kSuccess) return code;
  Known known;
  known.identified = true;
  known.identity = IdentityOf(status);
  known.size = static_cast<uint64_t>(status.st_size);
  known.unread_to_size = known.size;
  Remember(fd, known);
  *file = fd;
  return kSuccess;
}

int PosixFileSystem::CreateNew(const PathName& name, FileHandle* file) {
  // The file is never there without being known for removal on an interrupt.
  InterruptsHeld held;
  int fd = open(CName(name).get(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? kFileExists : LastError();
  RemoveOnInterrupt(name);
  *file = fd;
  return kSuccess;
}

int PosixFileSystem::CopyPermissions(const PathName& from, FileHandle file) {
  struct stat status;
  if (lstat(CName(from).get(), &status) != 0) {
    return errno == ENOENT ? kSuccess : LastError();
  }
  if (S_ISLNK(status.st_mode)) return kSuccess;
  if (!S_ISREG(status.st_mode) || HasNoWritePermission(status)) {
    return kAccessDenied;
  }
  // The owner first: a change of owner clears the set-user-ID and
  // set-group-ID bits that the mode then gives.
  int fd = Descriptor(file);
  if (geteuid() == 0 && fchown(fd, status.st_uid, status.st_gid) != 0 &&
      !KeptByNoOne(errno)) {
    return LastError();
  }
  if (fchmod(fd, status.st_mode & 07777) != 0 && !KeptByNoOne(errno)) {
    return LastError();
  }
  return kSuccess;
}

int PosixFileSystem::Read(FileHandle file, char* buffer, size_t size,
                          size_t* got) {
  Known* known = Find(Descriptor(file));
  if (known != nullptr && known->at_end) {
    *got = 0;
    return kSuccess;
  }
  int code =
      Transfer([&] { return read(Descriptor(file), buffer, size); }, got);
  if (code == kSuccess && known != nullptr && known->identified) {
    known->at_end = *got < size && *got == known->unread_to_size;
    known->unread_to_size -=
        *got < known->unread_to_size ? *got : known->unread_to_size;
  }
  return code;
}

int PosixFileSystem::Write(FileHandle file, const char* data, size_t size,
                           size_t* written) {
  return Transfer([&] { return write(Descriptor(file), data, size); }, written);
}

void PosixFileSystem::ReserveRoom(FileHandle file, FileHandle source) {
  Known* output = Find(Descriptor(file));
  const Known* input = Find(Descriptor(source));
  if (output == nullptr || input == nullptr || !input->identified) return;
  output->reserved = ReserveSpace(Descriptor(file), input->size);
}

int PosixFileSystem::Close(FileHandle file) {
  const Known* known = Find(Descriptor(file));
  if (known != nullptr && known->reserved) EndReservation(Descriptor(file));
  Remember(Descriptor(file), Known());
  // The descriptor is released even when close reports an error; EINTR
  // leaves nothing to retry on Linux.
  if (close(Descriptor(file)) != 0 && errno != EINTR) return LastError();
  return kSuccess;
}

int PosixFileSystem::Rename(const PathName& from, const PathName& to) {
  CName old_name(from), new_name(to);
  // The fallbacks take two steps; an interrupt waits until both are done.
  InterruptsHeld held;
#ifdef MARKCONV_HAVE_RENAMEAT2
  // renameat2 is Linux's own, and the build uses it only where it finds it.
  // EINVAL or ENOSYS: this file system or kernel cannot refuse to replace.
  if (renameat2(AT_FDCWD, old_name.get(), AT_FDCWD, new_name.get(),
                RENAME_NOREPLACE) == 0) {
    return kSuccess;
  }
  if (errno != EINVAL && errno != ENOSYS) return LastError();
#endif
  // Elsewhere, and where the call is refused, the file is linked under the
  // new name and unlinked from the old; without hard links a placeholder
  // holds the new name first.
  int code = RenameByLink(old_name.get(), new_name.get());
  if (code != kInvalidFunction) return code;
  return RenameUnlessTaken(old_name.get(), new_name.get());
}

int PosixFileSystem::RenameReplacing(const PathName& from, const PathName& to) {
  InterruptsHeld held;
  if (rename(CName(from).get(), CName(to).get()) != 0) return LastError();
  KeepOnInterrupt(from);
  return kSuccess;
}

int PosixFileSystem::Remove(const PathName& name) {
  InterruptsHeld held;
  int code = unlink(CName(name).get()) == 0 ? kSuccess : LastError();
  // Given up either way: a name kept for a later interrupt could by then
  // lead to another file.
  KeepOnInterrupt(name);
  return code;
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

int PosixFileSystem::IdentifyName(const PathName& name,
                                  FileIdentity* identity) {
  struct stat status;
  if (stat(CName(name).get(), &status) != 0) return LastError();
  *identity = IdentityOf(status);
  return kSuccess;
}

PosixFileSystem::Known* PosixFileSystem::Find(int fd) {
  return fd >= 0 && fd < kKnown ? &known_[fd] : nullptr;
}

void PosixFileSystem::Remember(int fd, const Known& known) {
  if (Known* slot = Find(fd)) *slot = known;
}
