#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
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
#include "platform/posix/access_list.h"
#include "platform/posix/errno_codes.h"
#include "platform/posix/interrupt.h"
#include "platform/posix/rename_fallbacks.h"
#include "platform/posix/space_reservation.h"

// A file's size and the offsets in it take 64 bits on every target, 32-bit
// ones included (large-file support, set by the build).
static_assert(sizeof(off_t) == 8);

PosixFileSystem::Owned PosixFileSystem::OwnedBy(const struct stat& status) {
  return {status.st_mode & 07777, status.st_uid, status.st_gid};
}

namespace {

int LastError() { return DosCodeFromErrno(errno); }

// Handles of this file system are file descriptors.
int Descriptor(FileHandle file) { return static_cast<int>(file); }

// The descriptor of the folder a name is in, for the *at calls.
int FolderOf(const NameInFolder& name) {
  return name.folder() == kCurrentFolder ? AT_FDCWD
                                         : static_cast<int>(name.folder());
}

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
int OpenRegular(int folder, const char* name, int* fd, struct stat* status) {
  *status = {};
  *fd = openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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

// A new file is made so until it has its owner, group and bits.
constexpr mode_t kOwnerOnly = 0600;

// The attribute that holds a file's access ACL.
constexpr char kAclName[] = "system.posix_acl_access";

// Whether a failed look at a file's extended attributes means only that
// there is none to see: none set, or none kept by the file system.
bool NoneKept(int error) {
  return error == ENODATA || error == EOPNOTSUPP || error == ENOSYS;
}

// The system makes room for as many bytes as a look at extended attributes
// asks for, each time: these ask for the size first, which is the whole look
// where there is none, and then for that size. A list or value that grew in
// between fails with ERANGE, as one larger than room does.
ssize_t FitLook(ssize_t size, size_t room) {
  if (size > 0 && static_cast<size_t>(size) > room) {
    errno = ERANGE;
    return -1;
  }
  return size;
}

ssize_t ReadAttribute(int fd, const char* name, char* value, size_t room) {
  ssize_t size = FitLook(fgetxattr(fd, name, nullptr, 0), room);
  if (size <= 0) return size;
  return fgetxattr(fd, name, value, static_cast<size_t>(size));
}

ssize_t ReadAttributeNames(int fd, char* names, size_t room) {
  ssize_t size = FitLook(flistxattr(fd, nullptr, 0), room);
  if (size <= 0) return size;
  return flistxattr(fd, names, static_cast<size_t>(size));
}

// Attributes an earlier output's are never handed on by: the powers a
// program file is given (security.capability) and what only the system's
// own services set (trusted.*).
bool Withheld(const char* attribute) {
  return std::strcmp(attribute, "security.capability") == 0 ||
         std::strncmp(attribute, "trusted.", 8) == 0;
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

int LookWithoutMarks(int folder, const char* name, struct stat* status) {
  return fstatat(folder, name, status, AT_SYMLINK_NOFOLLOW) == 0 ? kSuccess
                                                                 : LastError();
}

// Looks at the name itself, not following a symbolic link, in one call: its
// kind, identity, owner and bits, and where the system tells them, its marks.
int LookAtName(int folder, const char* name, struct stat* status,
               uint64_t* marks) {
  *status = {};
  *marks = 0;
#if defined(__linux__) && defined(STATX_ATTR_NODUMP)
  struct statx found;
  if (statx(folder, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &found) !=
      0) {
    return errno == ENOSYS ? LookWithoutMarks(folder, name, status)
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
  return LookWithoutMarks(folder, name, status);
#endif
}

// Opens the earlier output that a look found (access) to read what it
// carries, through its own name: never a symbolic link, never waiting on a
// FIFO, and only while it is still the file looked at.
int OpenEarlier(int folder, const char* name, const FileAccess& access,
                int* fd) {
  *fd = openat(folder, name,
               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (*fd < 0) return errno == ELOOP ? kAccessDenied : OpenError();
  struct stat status;
  if (fstat(*fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_uid != access.owner || status.st_mode != access.mode) {
    close(*fd);
    *fd = -1;
    return kAccessDenied;
  }
  return kSuccess;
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

int PosixFileSystem::OpenFolder(const PathName& name, FolderHandle* folder,
                                int* last_part) {
  size_t slash = name.view().rfind('/');
  *folder = kCurrentFolder;
  *last_part = 0;
  if (slash == std::string_view::npos) return kSuccess;
  // The folder's own path, "/" for the root; opened only to be worked in,
  // which asks for no permission on the folder itself.
  PathName path;
  static_cast<void>(
      PathName::Make(name.view().substr(0, slash == 0 ? 1 : slash), &path));
#ifdef O_PATH
  constexpr int kToWorkIn = O_PATH;
#else
  constexpr int kToWorkIn = O_RDONLY;
#endif
  int fd = open(CName(path).get(), kToWorkIn | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastError();
  *folder = fd;
  *last_part = static_cast<int>(slash + 1);
  return kSuccess;
}

void PosixFileSystem::CloseFolder(FolderHandle folder) {
  if (folder != kCurrentFolder) close(static_cast<int>(folder));
}

int PosixFileSystem::OpenForReading(const NameInFolder& name,
                                    FileHandle* file) {
  int fd;
  struct stat status;
  int code =
      OpenRegular(FolderOf(name), CName(name.name()).get(), &fd, &status);
  if (code != kSuccess) return code;
  if (passes_over_ && SameFile(IdentityOf(status), passed_over_)) {
    close(fd);
    return kAccessDenied;
  }
  Known known;
  known.identified = true;
  known.identity = IdentityOf(status);
  known.size = static_cast<uint64_t>(status.st_size);
  known.owned = OwnedBy(status);
  known.unread_to_size = known.size;
  Remember(fd, known);
  *file = fd;
  return kSuccess;
}

int PosixFileSystem::CreateNew(const NameInFolder& name,
                               const NewFileModel& model, FileHandle* file) {
  mode_t mode = CreationMode(model);
  // The file is never there without being known for removal on an interrupt.
  InterruptsHeld held;
  int fd = openat(FolderOf(name), CName(name.name()).get(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return errno == EEXIST ? kFileExists : LastError();
  RemoveOnInterrupt(FolderOf(name), name.name());
  Known made;
  made.final = mode != kOwnerOnly;
  Remember(fd, made);
  *file = fd;
  return kSuccess;
}

int PosixFileSystem::CopyPermissions(const NameInFolder& from,
                                     const NewFileModel& model,
                                     FileHandle file) {
  // Whose text it is decides: the file actually read, as its descriptor
  // tells, never what a name leads to now.
  Owned source;
  int code = LookAtSource(model.source, &source);
  if (code != kSuccess) return code;
  const Known* made = Find(Descriptor(file));
  bool final = made != nullptr && made->final;
  CName from_name(from.name());
  FileAccess access = model.replaced;
  if (model.replaces && !access.looked) {
    struct stat status;
    uint64_t marks = 0;
    code = LookAtName(FolderOf(from), from_name.get(), &status, &marks);
    if (code != kSuccess && code != kFileNotFound) return code;
    if (code == kSuccess) access = AccessOf(status, marks);
  }
  bool earlier = model.replaces && access.found;
  if (earlier && (!S_ISREG(access.mode) || HasNoWritePermission(access.mode))) {
    return kAccessDenied;
  }
  if (final) return kSuccess;
  // An earlier output counts only where it belongs to the text's owner: one
  // that anyone else made is replaced as if there were none, and nothing of
  // it reaches the new file. One gone since the look is none.
  int earlier_fd = -1;
  if (earlier && access.owner == source.owner) {
    code = OpenEarlier(FolderOf(from), from_name.get(), access, &earlier_fd);
    if (code != kSuccess && code != kFileNotFound) return code;
  }
  code = GivePermissions(Descriptor(file), source, earlier_fd, access);
  if (earlier_fd >= 0) close(earlier_fd);
  return code;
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

int PosixFileSystem::WriteJoined(FileHandle file, const char* first,
                                 size_t first_size, const char* second,
                                 size_t second_size, size_t* written) {
  // writev takes the bytes as they stand; it only declares them non-const.
  iovec pieces[2] = {{const_cast<char*>(first), first_size},
                     {const_cast<char*>(second), second_size}};
  return Transfer([&] { return writev(Descriptor(file), pieces, 2); }, written);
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
  if (file == acl_of_) acl_of_ = kNoFile;
  // The descriptor is released even when close reports an error; EINTR
  // leaves nothing to retry on Linux.
  if (close(Descriptor(file)) != 0 && errno != EINTR) return LastError();
  return kSuccess;
}

int PosixFileSystem::Rename(const NameInFolder& from, const NameInFolder& to) {
  CName old_name(from.name()), new_name(to.name());
  int old_folder = FolderOf(from), new_folder = FolderOf(to);
  // The fallbacks take two steps; an interrupt waits until both are done.
  InterruptsHeld held;
#ifdef MARKCONV_HAVE_RENAMEAT2
  // renameat2 is Linux's own, and the build uses it only where it finds it.
  // EINVAL or ENOSYS: this file system or kernel cannot refuse to replace.
  if (renameat2(old_folder, old_name.get(), new_folder, new_name.get(),
                RENAME_NOREPLACE) == 0) {
    return kSuccess;
  }
  if (errno != EINVAL && errno != ENOSYS) return LastError();
#endif
  // Elsewhere, and where the call is refused, the file is linked under the
  // new name and unlinked from the old; without hard links a placeholder
  // holds the new name first.
  int code =
      RenameByLink(old_folder, old_name.get(), new_folder, new_name.get());
  if (code != kInvalidFunction) return code;
  return RenameUnlessTaken(old_folder, old_name.get(), new_folder,
                           new_name.get());
}

int PosixFileSystem::RenameReplacing(const NameInFolder& from,
                                     const NameInFolder& to) {
  InterruptsHeld held;
  if (renameat(FolderOf(from), CName(from.name()).get(), FolderOf(to),
               CName(to.name()).get()) != 0) {
    return LastError();
  }
  KeepOnInterrupt(FolderOf(from), from.name());
  return kSuccess;
}

int PosixFileSystem::Remove(const NameInFolder& name) {
  InterruptsHeld held;
  int code = unlinkat(FolderOf(name), CName(name.name()).get(), 0) == 0
                 ? kSuccess
                 : LastError();
  // Given up either way: a name kept for a later interrupt could by then
  // lead to another file.
  KeepOnInterrupt(FolderOf(name), name.name());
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
    known->owned = OwnedBy(status);
  }
  return kSuccess;
}

int PosixFileSystem::IdentifyName(const NameInFolder& name,
                                  FileIdentity* identity) {
  // The name itself first, which for a file of its own is the whole look;
  // only a symbolic link takes a second look, where it leads.
  CName c_name(name.name());
  struct stat status;
  uint64_t marks = 0;
  int code = LookAtName(FolderOf(name), c_name.get(), &status, &marks);
  FileAccess access;
  access.looked = code == kFileNotFound || code == kPathNotFound;
  if (code == kSuccess) access = AccessOf(status, marks);
  if (code == kSuccess && S_ISLNK(status.st_mode) &&
      fstatat(FolderOf(name), c_name.get(), &status, 0) != 0) {
    code = LastError();
  }
  if (code == kSuccess) *identity = IdentityOf(status);
  identity->access = access;
  return code;
}

const PosixFileSystem::Process& PosixFileSystem::process() {
  if (!process_.known) {
    process_.known = true;
    process_.user = geteuid();
    process_.root = process_.user == 0;
    // The umask can only be read by setting it; nothing is made between the
    // two calls.
    process_.umask = umask(0);
    umask(process_.umask);
  }
  return process_;
}

mode_t PosixFileSystem::CreationMode(const NewFileModel& model) {
  // Owner-only until CopyPermissions gives it its owner, group and bits: the
  // group a set-group-ID folder gives, or the entries of a folder's default
  // ACL (held back by a mask without permissions), let nobody in meanwhile.
  // It may be made with its final bits at once only where those let nobody
  // in whom the end refuses, whatever group it is made in: the user's own
  // text, no ACL to give, no earlier output of the text's owner to take
  // after, and a group permission that others have too.
  Owned source;
  if (model.source == kNoFile || LookAtSource(model.source, &source) != 0 ||
      source.owner != process().user || source_acl_size_ != 0) {
    return kOwnerOnly;
  }
  const FileAccess& replaced = model.replaced;
  if (model.replaces && (!replaced.looked ||
                         (replaced.found && replaced.owner == source.owner))) {
    return kOwnerOnly;
  }
  mode_t mode = BoundedMode(source.mode & ~process().umask, source.mode, true);
  bool group_beyond_others = ((mode >> 3) & ~mode & 7) != 0;
  return group_beyond_others ? kOwnerOnly : mode;
}

int PosixFileSystem::LookAtSource(FileHandle source, Owned* owned) {
  const Known* known = Find(Descriptor(source));
  if (known != nullptr && known->identified) {
    *owned = known->owned;
    // Its ACL is looked at once.
    if (source == acl_of_) return kSuccess;
  } else {
    struct stat status;
    if (fstat(Descriptor(source), &status) != 0) return LastError();
    *owned = OwnedBy(status);
  }
  acl_of_ = known != nullptr && known->identified ? source : kNoFile;
  source_acl_size_ = 0;
  ssize_t size = ReadAttribute(Descriptor(source), kAclName, source_acl_,
                               sizeof source_acl_);
  if (size < 0) return NoneKept(errno) ? kSuccess : LastError();
  if (!IsAccessList(source_acl_, static_cast<size_t>(size))) {
    return kAccessDenied;
  }
  source_acl_size_ = static_cast<size_t>(size);
  return kSuccess;
}

int PosixFileSystem::GivePermissions(int fd, const Owned& source,
                                     int earlier_fd,
                                     const FileAccess& earlier) {
  // The owner and group first, while the file is owner-only; the change of
  // owner would clear set-ID bits too, which the new file never has.
  bool group_given = true;
  if (process().root) {
    if (fchown(fd, source.owner, source.group) != 0 && !KeptByNoOne(errno)) {
      return LastError();
    }
  } else if (fchown(fd, static_cast<uid_t>(-1), source.group) != 0) {
    // A group the user is no member of: the new file keeps the group it was
    // made with and gets no group permission.
    if (!KeptByNoOne(errno)) return LastError();
    group_given = false;
  }
  // The model: an earlier output of the text's owner, or else the text less
  // the umask, as a copy is made.
  FileGrants model;
  model.mode = source.mode & ~process().umask;
  model.acl = source_acl_;
  model.acl_size = source_acl_size_;
  if (earlier_fd >= 0) {
    int code = CopyExtendedAttributes(earlier_fd, fd);
    if (code != kSuccess) return code;
    model.mode = earlier.mode;
    model.acl = earlier_acl_;
    model.acl_size = earlier_acl_size_;
  }
  FileGrants grants{source.mode, source_acl_, source_acl_size_};
  mode_t final_mode = BoundedMode(model.mode, source.mode, group_given);
  size_t size =
      BoundedAccessList(model, grants, source.group, final_mode, bounded_acl_);
  // An ACL sets the permission bits along: its classes are final_mode's.
  bool bits_set = false;
  if (size > 0) {
    if (fsetxattr(fd, kAclName, bounded_acl_, size, 0) == 0) {
      bits_set = true;
    } else if (NoneKept(errno)) {
      // Without the list's entries the bits alone cannot keep out whom it
      // names: the new file stays its owner's.
      final_mode &= 0700;
    } else {
      return LastError();
    }
  }
  if (earlier_fd >= 0) CopyMarks(fd, earlier.attributes);
  if (!bits_set && final_mode != (kOwnerOnly & ~process().umask) &&
      fchmod(fd, final_mode) != 0 && !KeptByNoOne(errno)) {
    return LastError();
  }
  return kSuccess;
}

int PosixFileSystem::CopyExtendedAttributes(int from, int fd) {
  earlier_acl_size_ = 0;
  // A list or a value that does not fit (E2BIG, ERANGE) fails the
  // conversion: nothing the earlier output carried is dropped unseen.
  ssize_t size = ReadAttributeNames(from, attribute_names_, kAttributeRoom);
  if (size < 0) return NoneKept(errno) ? kSuccess : LastError();
  for (ssize_t at = 0; at < size;) {
    const char* attribute = attribute_names_ + at;
    at += static_cast<ssize_t>(std::strlen(attribute)) + 1;
    ssize_t length = ReadAttribute(from, attribute, attribute_value_,
                                   sizeof attribute_value_);
    if (length < 0) {
      // Removed since the list was read.
      if (errno == ENODATA) continue;
      return LastError();
    }
    auto value_size = static_cast<size_t>(length);
    if (std::strcmp(attribute, kAclName) == 0) {
      if (!IsAccessList(attribute_value_, value_size)) return kAccessDenied;
      std::memcpy(earlier_acl_, attribute_value_, value_size);
      earlier_acl_size_ = value_size;
      continue;
    }
    // What the file system or the user's rights refuse is passed over.
    if (!Withheld(attribute)) {
      static_cast<void>(
          fsetxattr(fd, attribute, attribute_value_, value_size, 0));
    }
  }
  return kSuccess;
}

PosixFileSystem::Known* PosixFileSystem::Find(int fd) {
  return fd >= 0 && fd < kKnown ? &known_[fd] : nullptr;
}

void PosixFileSystem::Remember(int fd, const Known& known) {
  if (Known* slot = Find(fd)) *slot = known;
}
