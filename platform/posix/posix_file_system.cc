#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef __linux__
#include <linux/fs.h>
#endif

#include "platform/c_name.h"
#include "platform/dos_codes.h"
#include "platform/posix/errno_codes.h"
#include "platform/posix/interrupt.h"
#include "platform/posix/rename_fallbacks.h"
#include "platform/posix/space_reservation.h"

// A file's size and the offsets in it take 64 bits on every target, 32-bit
// ones included (large-file support, set by the build).
static_assert(sizeof(off_t) == 8);

namespace {

int LastError() { return DosCodeFromErrno(errno); }

// Handles of this file system are file descriptors.
int Descriptor(FileHandle file) { return static_cast<int>(file); }

// Root may write to any file, so the read-only mark of a file is that it has
// no write permission at all.
bool HasNoWritePermission(uint32_t mode) {
  return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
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

// The marks of a file that a new one replacing it takes (chattr's "d", no
// dump), as statx tells them and as FS_IOC_SETFLAGS sets them.
#if defined(__linux__) && defined(STATX_ATTR_NODUMP)
constexpr uint64_t kNoDump = STATX_ATTR_NODUMP;
#else
constexpr uint64_t kNoDump = 0;
#endif

// Looks at the name itself, not following a symbolic link, in one call: its
// kind, identity, owner and bits, and where the system tells them, its marks.
int LookAtName(const char* name, struct stat* status, uint64_t* marks) {
  *status = {};
  *marks = 0;
#if defined(__linux__) && defined(STATX_ATTR_NODUMP)
  struct statx found;
  if (statx(AT_FDCWD, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &found) !=
      0) {
    return errno == ENOSYS ? (lstat(name, status) == 0 ? kSuccess : LastError())
                           : LastError();
  }
  status->st_dev = makedev(found.stx_dev_major, found.stx_dev_minor);
  status->st_ino = found.stx_ino;
  status->st_mode = found.stx_mode;
  status->st_uid = found.stx_uid;
  status->st_gid = found.stx_gid;
  *marks = found.stx_attributes & found.stx_attributes_mask & kNoDump;
  return kSuccess;
#else
  return lstat(name, status) == 0 ? kSuccess : LastError();
#endif
}

FileAccess AccessOf(const struct stat& status, uint64_t marks) {
  FileAccess access;
  access.looked = true;
  access.found = !S_ISLNK(status.st_mode);
  if (access.found) {
    access.mode = status.st_mode;
    access.owner = status.st_uid;
    access.group = status.st_gid;
    access.attributes = marks;
  }
  return access;
}

// The permission bits a LIS that replaces a file of these bits takes: its
// bits, less every read permission that the file read (source_mode) lacks,
// so that a private text's translation stays private.
mode_t FinalMode(uint32_t replaced_mode, mode_t source_mode) {
  return static_cast<mode_t>(replaced_mode & 07777) & ~(~source_mode & 0444);
}

// The bits a new file may have before it has its final owner and group: no
// group or other permission that either class lacks in the end, so that
// whoever the group turns out to be meanwhile is let in no further.
mode_t BeforeItsOwner(mode_t final_mode) {
  mode_t both = final_mode & (final_mode >> 3) & 07;
  return (final_mode & 0700) | (both << 3) | both;
}

// The read permissions of an ACL's entries (the value of
// system.posix_acl_access: a version of 4 bytes, then entries of a tag of 2
// bytes, permissions of 2 and an id of 4, all little-endian) limited to the
// reads that source_mode grants, as a chmod limits them: the owner's entry,
// the mask (the group's entry where there is none, which is so only where no
// user or group is named) and the others' entry.
void LimitAclReads(char* value, size_t size, mode_t source_mode) {
  constexpr unsigned kUserObj = 0x01, kGroupObj = 0x04, kMask = 0x10,
                     kOther = 0x20, kRead = 4;
  constexpr size_t kHeader = 4, kEntry = 8;
  bool has_mask = false;
  for (size_t at = kHeader; at + kEntry <= size; at += kEntry) {
    has_mask = has_mask || static_cast<unsigned char>(value[at]) == kMask;
  }
  for (size_t at = kHeader; at + kEntry <= size; at += kEntry) {
    unsigned tag = static_cast<unsigned char>(value[at]) |
                   static_cast<unsigned char>(value[at + 1]) << 8;
    mode_t grants = 0;
    if (tag == kUserObj) {
      grants = source_mode & 0400;
    } else if (tag == kMask || (tag == kGroupObj && !has_mask)) {
      grants = source_mode & 0040;
    } else if (tag == kOther) {
      grants = source_mode & 0004;
    } else {
      continue;
    }
    if (grants == 0) value[at + 2] = static_cast<char>(value[at + 2] & ~kRead);
  }
}

// Gives fd the marks a look found on the file it replaces, as far as the
// file system takes them.
void CopyMarks(int fd, uint64_t marks) {
#if defined(__linux__) && defined(FS_IOC_SETFLAGS)
  int flags = 0;
  if ((marks & kNoDump) != 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    flags |= FS_NODUMP_FL;
    static_cast<void>(ioctl(fd, FS_IOC_SETFLAGS, &flags));
  }
#else
  static_cast<void>(fd);
  static_cast<void>(marks);
#endif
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

void PosixFileSystem::PassOver(const char* path) {
  // The file opened where it may be read: an emulator such as qemu-user
  // shows the program it runs as /proc/self/exe to an open, but its own
  // binary to a stat. A program that may only be executed is looked at by
  // name.
  struct stat status;
  bool found = false;
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd >= 0) {
    found = fstat(fd, &status) == 0;
    close(fd);
  }
  if (!found) found = stat(path, &status) == 0;
  if (found) {
    passes_over_ = true;
    passed_over_ = IdentityOf(status);
  }
}

int PosixFileSystem::OpenForReading(const PathName& name, FileHandle* file) {
  int fd;
  struct stat status;
  int code = OpenRegular(CName(name).get(), &fd, &status);
  if (code != kSuccess) return code;
  if (passes_over_ && SameFile(IdentityOf(status), passed_over_)) {
    close(fd);
    return kAccessDenied;
  }
  Known known;
  known.identified = true;
  known.identity = IdentityOf(status);
  known.size = static_cast<uint64_t>(status.st_size);
  known.mode = status.st_mode & 07777;
  known.unread_to_size = known.size;
  Remember(fd, known);
  *file = fd;
  return kSuccess;
}

int PosixFileSystem::CreateNew(const PathName& name, const NewFileModel& model,
                               FileHandle* file) {
  mode_t mode = CreationMode(model);
  // The file is never there without being known for removal on an interrupt.
  InterruptsHeld held;
  int fd = open(CName(name).get(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return errno == EEXIST ? kFileExists : LastError();
  RemoveOnInterrupt(name);
  *file = fd;
  return kSuccess;
}

int PosixFileSystem::CopyPermissions(const PathName& from,
                                     const NewFileModel& model,
                                     FileHandle file) {
  CName from_name(from);
  FileAccess access = model.replaced;
  if (!access.looked) {
    struct stat status;
    uint64_t marks = 0;
    int code = LookAtName(from_name.get(), &status, &marks);
    if (code == kFileNotFound) return kSuccess;
    if (code != kSuccess) return code;
    access = AccessOf(status, marks);
  }
  if (!access.found) return kSuccess;
  if (!S_ISREG(access.mode) || HasNoWritePermission(access.mode)) {
    return kAccessDenied;
  }
  int fd = Descriptor(file);
  mode_t source_mode = SourceMode(model.source);
  mode_t final_mode = FinalMode(access.mode, source_mode);
  mode_t now = CreationMode(model) & ~process().umask;
  // The owner first: a change of owner clears the set-user-ID and
  // set-group-ID bits that the mode then gives. A new file in a folder that
  // is set-group-ID takes the folder's group, which only a look at the new
  // file would tell: as costly as the change itself.
  if (process().root && fchown(fd, access.owner, access.group) != 0 &&
      !KeptByNoOne(errno)) {
    return LastError();
  }
  if (CopyExtendedAttributes(from_name.get(), fd, source_mode)) {
    now = final_mode & 0777;
  }
  CopyMarks(fd, access.attributes);
  if (now != final_mode && fchmod(fd, final_mode) != 0 && !KeptByNoOne(errno)) {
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
    known->mode = status.st_mode & 07777;
  }
  return kSuccess;
}

int PosixFileSystem::IdentifyName(const PathName& name,
                                  FileIdentity* identity) {
  // The name itself first, which for a file of its own is the whole look;
  // only a symbolic link takes a second look, where it leads.
  CName c_name(name);
  struct stat status;
  uint64_t marks = 0;
  int code = LookAtName(c_name.get(), &status, &marks);
  FileAccess access;
  access.looked = code == kFileNotFound || code == kPathNotFound;
  if (code == kSuccess) access = AccessOf(status, marks);
  if (code == kSuccess && S_ISLNK(status.st_mode) &&
      stat(c_name.get(), &status) != 0) {
    code = LastError();
  }
  if (code == kSuccess) *identity = IdentityOf(status);
  identity->access = access;
  return code;
}

const PosixFileSystem::Process& PosixFileSystem::process() {
  if (!process_.known) {
    process_.known = true;
    process_.root = geteuid() == 0;
    // The umask can only be read by setting it; nothing is made between the
    // two calls.
    process_.umask = umask(0);
    umask(process_.umask);
  }
  return process_;
}

mode_t PosixFileSystem::SourceMode(FileHandle source) {
  if (source == kNoFile) return 0600;
  Known* known = Find(Descriptor(source));
  if (known != nullptr && known->identified) return known->mode;
  struct stat status;
  return fstat(Descriptor(source), &status) == 0 ? status.st_mode & 07777
                                                 : 0600;
}

mode_t PosixFileSystem::CreationMode(const NewFileModel& model) {
  mode_t source_mode = SourceMode(model.source);
  const FileAccess& replaced = model.replaced;
  // Nothing to replace (or a symbolic link, replaced and not followed): the
  // new file is what a copy of the file read would be, the umask applied by
  // the system, and that is its final state.
  if (!model.replaces || (replaced.looked && !replaced.found)) {
    return source_mode & 0777;
  }
  // What replaces a file that a failed look could not tell is made
  // owner-only: CopyPermissions looks again.
  if (!replaced.looked) return source_mode & 0600;
  mode_t final_mode = FinalMode(replaced.mode, source_mode) & 0777;
  // Only root gives the new file another owner and group; a user's own new
  // file has its final group from the start.
  return process().root ? BeforeItsOwner(final_mode) : final_mode;
}

bool PosixFileSystem::CopyExtendedAttributes(const char* from, int fd,
                                             mode_t source_mode) {
  ssize_t size = llistxattr(from, attribute_names_, kAttributeRoom);
  bool acl = false;
  for (ssize_t at = 0; at < size;) {
    const char* attribute = attribute_names_ + at;
    at += static_cast<ssize_t>(std::strlen(attribute)) + 1;
    ssize_t length =
        lgetxattr(from, attribute, attribute_value_, kAttributeRoom);
    if (length < 0) continue;
    bool is_acl = std::strcmp(attribute, "system.posix_acl_access") == 0;
    if (is_acl) {
      LimitAclReads(attribute_value_, static_cast<size_t>(length), source_mode);
    }
    // What the file system or the user's rights refuse is passed over.
    if (fsetxattr(fd, attribute, attribute_value_, static_cast<size_t>(length),
                  0) == 0 &&
        is_acl) {
      acl = true;
    }
  }
  return acl;
}

PosixFileSystem::Known* PosixFileSystem::Find(int fd) {
  return fd >= 0 && fd < kKnown ? &known_[fd] : nullptr;
}

void PosixFileSystem::Remember(int fd, const Known& known) {
  if (Known* slot = Find(fd)) *slot = known;
}
